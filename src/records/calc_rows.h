#pragma once
// The rows of brixo95 calc as output bytes: each row read, checked and computed as the
// net pay form does, then written after its input columns. Callable on its own (rows in,
// bytes out) by every face that writes calc's CSV or JSON Lines.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "records/case_rows.h"
#include "records/csv.h"
#include "records/records.h"

namespace records {

struct CalcStyle {
    Format format = Format::csv;
    bool euro = false;  // each amount followed by its euro value
    CsvStyle csv;
    Headings headings = Headings::code;  // German: the results' headings and the error in German
    bool german_errors = false;           // the error in German whatever the headings
    bool explain = false;  // JSON Lines only: each object with the steps of its proof
};

// The rows refused: how many, and the first few with their reasons.
struct RefusedRows {
    static constexpr std::size_t kListed = 5;
    std::uint64_t count = 0;
    std::vector<std::pair<std::uint64_t, std::string>> first;  // row number (the header is row 1), reason
    std::uint64_t empty = 0;  // rows empty in every column, passed over
    void add(std::uint64_t row, const std::string& reason);
    // Those of later rows, numbered there from `first_row` on.
    void add(const RefusedRows& later, std::uint64_t first_row = 0);
    // "2 rows refused (the header is row 1): row 3: ...; row 7: ..."
    std::string summary() const;
    // The lines on standard error: how many empty rows were passed over, then the summary.
    void tell(std::ostream& err) const;
};

// A refused row's reason in the messages' language (English: the error column's words).
std::string reason_in(const CaseRow& row, brixo95::Language language);

// Whether row r is passed over as empty in every column (the plan says so); its fields
// are in `fields` then.
bool passed_over(const ColumnPlan& plan, const RowBatch& rows, std::size_t r, std::vector<std::string_view>& fields,
                 RefusedRows& refused);

// The output of a plan: the input columns as they came, the results, the error.
class CalcRowWriter {
public:
    CalcRowWriter(const ColumnPlan& plan, const CalcStyle& style);

    // The CSV header row; nothing for JSON Lines.
    void header(std::string& out) const { records_.header(out); }
    void row(std::string& out, const std::vector<std::string_view>& fields, const CaseRow& r);

    // Xlsx: the columns, and the cells of the row just written.
    const std::vector<std::string>& names() const { return records_.names(); }
    const std::vector<Cell>& cells() const { return records_.cells(); }

    // About how many output bytes a row adds besides its input values, for budgets.
    std::size_t row_overhead() const { return overhead_; }
    bool explains() const { return explain_; }

private:
    void amount(std::string& out, bool shown, double v);

    const ColumnPlan& plan_;
    const bool euro_;
    const bool german_;
    const bool explain_;
    RecordWriter records_;
    std::size_t overhead_ = 0;
    std::string german_error_;  // the error's cell until the next row
};

// The values of row r of the batch in `fields`, and its case read, checked and computed as
// compute_row does; a row too long to be read is refused.
CaseRow compute_batch_row(const ColumnPlan& plan, const RowBatch& rows, std::size_t r,
                          std::vector<std::string_view>& fields, const payroll::MasterData& m,
                          payroll::PayrollCase* form = nullptr, brixo95::CaseProof* proof = nullptr);

// Computes and writes every row of the batch, whose first row has the number first_row.
void write_calc_rows(std::string& out, CalcRowWriter& writer, const ColumnPlan& plan, const RowBatch& rows,
                     const payroll::MasterData& m, std::uint64_t first_row, RefusedRows& refused);

// calc over a whole CSV, header and rows in, header and rows out, for faces that stream
// it (the HTTP API); with employer as calc --employer. Returns whether a row was refused;
// throws Failure as calc fails.
bool calculate_csv(std::istream& in, std::ostream& out, const CalcStyle& style, const payroll::MasterData& m,
                   brixo95::NumberReading values = brixo95::NumberReading::point, bool employer = false);

}  // namespace records
