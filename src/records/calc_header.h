#pragma once
// calc's header against the case's inputs: no column that only looks like an input is
// passed over in silence, and no case is computed without its tax class and gross wage.
#include <ostream>
#include <string>
#include <vector>

#include "records/case_rows.h"
#include "records/csv.h"

namespace records {

// How a staff list is read: the CSV options every command reading cases shares.
struct CaseListOptions {
    std::string delimiter;  // "," ";" "tab"; empty: found in the header
    std::string encoding = "utf-8";
    bool excel = false;     // ; and Windows-1252 unless told otherwise
    bool decimal_comma = false;
    std::string headings;   // "de", "en"; empty: de with --excel, else en
    std::vector<std::string> pass;
    Headings output_headings() const {
        return headings == "de" || (headings.empty() && excel) ? Headings::german : Headings::code;
    }
    // With --excel or --decimal-comma values are German numbers.
    brixo95::NumberReading reading() const {
        return excel || decimal_comma ? brixo95::NumberReading::german : brixo95::NumberReading::point;
    }
};
CsvDialect dialect_of(const CaseListOptions& o);
char delimiter_named(const std::string& name);

// Reads the header row into `head` and plans its columns: names matched without the
// blanks around them (plan.names keeps them as they came), look-alikes refused, the
// passed columns no inputs, the required inputs there; the other inputs without a column
// named once on `err`; `text_column`, where the header has it, is passed too; with employer
// the employer's results follow the others. Throws Failure.
ColumnPlan read_header(CsvReader& reader, RowBatch& head, std::vector<std::string> pass, bool euro,
                       std::ostream& err, const std::string& text_column = {}, bool employer = false);

// Throws Failure for a column that is no input but looks like one (the same name but for
// case, `-`, `_` and blanks, within two edits of it, or the form's German label for it)
// unless `passed` names it, and for a `passed` name the header does not have.
void refuse_look_alikes(const std::vector<std::string>& header, const std::vector<std::string>& passed);

// Throws Failure when a required input has no column; returns the other inputs that have
// none, each with what it takes instead ("pay_period_table 1", "taxable_wage = gross_wage").
std::vector<std::string> defaulted_inputs(const std::vector<std::string>& input_columns);

}  // namespace records
