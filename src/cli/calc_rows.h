#pragma once
// The rows of brixo95 calc as output bytes: each row read, checked and computed as the
// net pay form does, then written after its input columns. Callable on its own (rows in,
// bytes out) by every face that writes calc's CSV or JSON Lines.
#include <string>
#include <string_view>
#include <vector>

#include "cli/case_rows.h"
#include "cli/csv.h"
#include "cli/records.h"

namespace cli {

struct CalcStyle {
    Format format = Format::csv;
    bool euro = false;  // each amount followed by its euro value
};

// The output of a plan: the input columns as they came, the results, the error.
class CalcRowWriter {
public:
    CalcRowWriter(const ColumnPlan& plan, const CalcStyle& style);

    // The CSV header row; nothing for JSON Lines.
    void header(std::string& out) const { records_.header(out); }
    void row(std::string& out, const std::vector<std::string_view>& fields, const CaseRow& r);

    // About how many output bytes a row adds besides its input values, for budgets.
    std::size_t row_overhead() const { return overhead_; }

private:
    void amount(std::string& out, bool shown, double v);

    const ColumnPlan& plan_;
    const bool euro_;
    RecordWriter records_;
    std::size_t overhead_ = 0;
};

// Computes and writes every row of the batch; returns how many were refused.
std::size_t write_calc_rows(std::string& out, CalcRowWriter& writer, const ColumnPlan& plan, const RowBatch& rows,
                            const payroll::MasterData& m);

}  // namespace cli
