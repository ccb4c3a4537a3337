#pragma once
// One payroll case per CSV row: the header names the case's inputs (any order, any
// subset, other columns passed through), every value is read and checked as the net pay
// form reads and checks it, and the case is computed as the form computes it.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/master_data.h"
#include "payroll/form_case.h"
#include "payroll/proof.h"

namespace cli {

// The result columns after the input columns: the core's result fields, then with a search
// found_gross and trials, then the error.
inline constexpr const char* kFoundGrossColumn = brixo95::kFoundGrossName;
inline constexpr const char* kTrialsColumn = brixo95::kTrialsName;
inline constexpr const char* kErrorColumn = "error";
inline constexpr const char* kDirectionColumn = brixo95::kDirectionName;

struct ColumnPlan {
    std::vector<std::string> names;                 // the header as given
    std::vector<const payroll::CaseInput*> inputs;  // per column: the input it sets, or none
    int direction = -1;                             // the direction column, if any
    // With a direction column rows may search net to gross: found_gross and trials follow.
    bool searches() const { return direction >= 0; }
};

// The names of the columns after the input columns (with euro: each amount followed by
// its ..._eur column).
std::vector<std::string> result_columns(bool searches, bool euro);

// The plan of a header. Throws Failure for a header naming no input, a name given twice,
// or an input column named like a result column of this output.
ColumnPlan plan_columns(std::vector<std::string> header, bool euro);

struct CaseRow {
    std::string error;  // plain words with the column; empty when the case was computed
    std::vector<brixo95::InputError> refusals;  // the refusals behind error, in the order of error
    std::array<double, brixo95::kShownResultCount> amounts{};  // brixo95::result_fields()
    double found_gross = 0;            // net to gross only
    int trials = 0;                    // net to gross only, 0 otherwise
};

// Reads, checks and computes one row of the plan's columns; with `form`, also the form's
// record of the computed case, as the screens hold it for the result sheet; with `proof`,
// the case is computed by its proof (the same figures) and the proof kept there.
CaseRow compute_row(const ColumnPlan& plan, const std::vector<std::string_view>& fields, const payroll::MasterData& m,
                    payroll::PayrollCase* form = nullptr, brixo95::CaseProof* proof = nullptr);

}  // namespace cli
