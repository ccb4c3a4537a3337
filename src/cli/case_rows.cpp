/*
 * Turns a CSV header and its rows into computed payroll cases. plan_columns checks the header once
 * and notes what each column sets; compute_row then applies that plan to a row. A bad header
 * throws Failure, while a bad row comes back with its error text, so the caller can go on with the
 * next one. result_columns names the output columns and also supplies the names an input column
 * may not have.
 */
#include "cli/case_rows.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/entry.h"
#include "payroll/form_case.h"

namespace cli {

namespace {

using payroll::CaseInput;

// Joins several refusals in one text, as in "a: x; b: y".
void add_error(std::string& errors, const std::string& column, const std::string& what) {
    if (!errors.empty()) errors += "; ";
    errors += column + ": " + what;
}

}  // namespace

// The trial count is no amount, so it gets no euro column even with `euro`.
std::vector<std::string> result_columns(bool searches, bool euro) {
    std::vector<std::string> out;
    auto amount = [&](const char* name) {
        out.push_back(name);
        if (euro) out.push_back(std::string(name) + "_eur");
    };
    for (const brixo95::ResultField& f : brixo95::result_fields()) amount(f.name);
    if (searches) {
        amount(kFoundGrossColumn);
        out.push_back(kTrialsColumn);
    }
    out.push_back(kErrorColumn);
    return out;
}

ColumnPlan plan_columns(std::vector<std::string> header, bool euro) {
    ColumnPlan plan;
    std::set<std::string> seen;
    // Whether rows search is only known at the end of the header: refuse the search's names always.
    const std::vector<std::string> results = result_columns(true, euro);
    // The _eur names are taken only with `euro`; without it such a column is passed through.
    const std::set<std::string> taken(results.begin(), results.end());
    bool names_input = false;
    for (std::string& name : header) {
        if (!seen.insert(name).second) throw Failure("the header names the column " + in_quotes(name) + " twice");
        if (taken.count(name))
            throw Failure("the input has a column " + in_quotes(name) + ", which is a result column");
        const CaseInput* input = payroll::find_case_input(name);
        // Taken before the push_back below, so the size is this column's index: 2 for the third
        // column.
        if (name == kDirectionColumn) plan.direction = static_cast<int>(plan.inputs.size());
        names_input = names_input || input || name == kDirectionColumn;
        plan.inputs.push_back(input);
    }
    if (!names_input)
        throw Failure("no header: the first row names none of the case's inputs (gross_wage, tax_class, ...)");
    plan.names = std::move(header);
    return plan;
}

CaseRow compute_row(const ColumnPlan& plan, const std::vector<std::string_view>& fields, const payroll::MasterData& m,
                    payroll::PayrollCase* form, brixo95::CaseProof* proof) {
    CaseRow row;
    // Without matching counts no value can be assigned to its column. This error leaves `refusals`
    // empty, so `error` is the field that tells whether a row was computed.
    if (fields.size() != plan.names.size()) {
        row.error = "the row has " + std::to_string(fields.size()) + " values, the header " +
                    std::to_string(plan.names.size());
        return row;
    }
    std::vector<brixo95::NamedText> named;
    // Columns passed through are left out, so their contents cannot refuse a row.
    for (std::size_t col = 0; col < fields.size(); ++col)
        if (plan.inputs[col] || static_cast<int>(col) == plan.direction) named.push_back({plan.names[col], fields[col]});
    const brixo95::CaseReading reading = brixo95::read_case(named);
    for (const brixo95::InputError& e : reading.errors) add_error(row.error, e.field(), e.message());
    if (!row.error.empty()) {
        row.refusals = reading.errors;
        return row;
    }

    // A proof is stored even when the search below finds no match; `form` is then left untouched.
    const brixo95::Result result = proof ? (*proof = brixo95::explain(reading, m)).result : brixo95::calculate(reading, m);
    if (reading.c.direction == payroll::Direction::net_to_gross) {
        if (result.end != brixo95::End::matched) {
            row.refusals.emplace_back(brixo95::no_match_refusal(reading.c.gross_wage, result.trials));
            row.error = row.refusals.back().what();
            return row;
        }
        row.found_gross = result.found_gross;
        row.trials = result.trials;
    }
    if (form) {
        *form = reading.c;
        brixo95::take_result(*form, result);
    }
    const auto results = brixo95::result_fields();
    for (std::size_t k = 0; k < results.size(); ++k) row.amounts[k] = result.*results[k].member;
    return row;
}

}  // namespace cli
