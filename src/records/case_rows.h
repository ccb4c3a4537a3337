#pragma once
// One payroll case per CSV row: the header names the case's inputs (any order, any
// subset, other columns passed through), every value is read and checked as the net pay
// form reads and checks it, and the case is computed as the form computes it.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/master_data.h"
#include "payroll/form_case.h"
#include "payroll/proof.h"

namespace records {

// The result columns after the input columns: the core's result fields, then with a search
// found_gross and trials, then the error.
inline constexpr const char* kFoundGrossColumn = brixo95::kFoundGrossName;
inline constexpr const char* kTrialsColumn = brixo95::kTrialsName;
inline constexpr const char* kErrorColumn = "error";
inline constexpr const char* kDirectionColumn = brixo95::kDirectionName;
inline constexpr const char* kErrorHeading = "Fehler";
inline constexpr const char* kEuroHeading = " (Euro)";  // after an amount's German heading

// The output's headings: the code names, or German (--headings de).
enum class Headings { code, german };

struct ColumnPlan {
    std::vector<std::string> names;                 // the header as given
    std::vector<const payroll::CaseInput*> inputs;  // per column: the input it sets, or none
    int direction = -1;                             // the direction column, if any
    brixo95::NumberReading reading = brixo95::NumberReading::point;  // of every value
    // German Excel writes ;;;; for a formatted empty row: such rows are passed over (counted).
    bool pass_over_empty_rows = false;
    // With a direction column rows may search net to gross: found_gross and trials follow.
    bool searches() const { return direction >= 0; }
    // The employer's shares and total cost follow the other results (calc --employer).
    bool employer = false;
};

// The names of the columns after the input columns (with euro: each amount followed by
// its ..._eur column; with employer the employer's results after the others), or their
// German headings.
std::vector<std::string> result_columns(bool searches, bool euro, Headings headings = Headings::code,
                                        bool employer = false);

// A row's refusals in German, each after the input's German label: the error column under
// German headings.
std::string german_error(const std::vector<brixo95::InputError>& refusals);

// The plan of a header: a column is the input its heading names (brixo95::input_of_heading:
// the input's name, or one of its German names) unless `passed` names it. Throws Failure for
// a header naming no input, a name given twice, two columns naming one input, or an input
// column named like a result column of this output (with employer, the employer's too).
ColumnPlan plan_columns(std::vector<std::string> header, bool euro, const std::vector<std::string>& passed = {},
                        bool employer = false);

struct CaseRow {
    std::string error;  // plain words with the column; empty when the case was computed
    std::vector<brixo95::InputError> refusals;  // the refusals behind error, in the order of error
    std::array<double, std::size(brixo95::kResultTable)> amounts{};  // brixo95::result_fields(true)
    double found_gross = 0;            // net to gross only
    int trials = 0;                    // net to gross only, 0 otherwise
};

// A reading's refusal in calc's words after those before it: "tax_class: ...; gross_wage: ...".
void add_refusal(std::string& words, const brixo95::InputError& e);

// The case of a reading computed as the net pay form computes it; a search that finds no
// gross wage is refused (false, with `refusal`). Every face that reads cases computes them so.
// With `proof`, the case is computed by its proof (the same figures) and the proof kept there.
bool compute_case(const brixo95::CaseReading& reading, const payroll::MasterData& m, brixo95::Result& result,
                  std::optional<brixo95::InputError>& refusal, brixo95::CaseProof* proof = nullptr);
// The refusal of a computed case c whose search found no gross wage; none for any other.
std::optional<brixo95::InputError> search_refusal(const payroll::PayrollCase& c, const brixo95::Result& result);

// Reads, checks and computes one row of the plan's columns; with `form`, also the form's
// record of the computed case, as the screens hold it for the result sheet. `readings`,
// where given, reads each field its own way in place of the plan's reading; `proof` as for
// compute_case.
CaseRow compute_row(const ColumnPlan& plan, const std::vector<std::string_view>& fields, const payroll::MasterData& m,
                    payroll::PayrollCase* form = nullptr, const std::vector<brixo95::NumberReading>* readings = nullptr,
                    brixo95::CaseProof* proof = nullptr);

}  // namespace records
