#include "cli/case_rows.h"

#include <cmath>
#include <set>

#include "cli/amounts.h"
#include "cli/commands.h"
#include "cli/entry.h"
#include "payroll/number_text.h"
#include "payroll/payroll.h"

namespace cli {

namespace {

using payroll::CaseInput;

constexpr std::size_t kMostInputs = 32;  // room for the case's inputs, checked by plan_columns

std::string number_text(double v) { return payroll::general_text(v, 10); }

void add_error(std::string& errors, const std::string& column, const std::string& what) {
    if (!errors.empty()) errors += "; ";
    errors += column + ": " + what;
}

}  // namespace

std::vector<std::string> result_columns(bool searches, bool euro) {
    std::vector<std::string> out;
    auto amount = [&](const char* name) {
        out.push_back(name);
        if (euro) out.push_back(std::string(name) + "_eur");
    };
    for (const char* name : kAmountColumns) amount(name);
    if (searches) {
        amount(kFoundGrossColumn);
        out.push_back(kTrialsColumn);
    }
    out.push_back(kErrorColumn);
    return out;
}

ColumnPlan plan_columns(std::vector<std::string> header, bool euro) {
    if (payroll::case_inputs().size() > kMostInputs) throw Failure("too many case inputs");
    ColumnPlan plan;
    std::set<std::string> seen;
    // Whether rows search is only known at the end of the header: refuse the search's names always.
    const std::vector<std::string> results = result_columns(true, euro);
    const std::set<std::string> taken(results.begin(), results.end());
    bool names_input = false;
    for (std::string& name : header) {
        if (!seen.insert(name).second) throw Failure("the header names the column " + in_quotes(name) + " twice");
        if (taken.count(name))
            throw Failure("the input has a column " + in_quotes(name) + ", which is a result column");
        const CaseInput* input = payroll::find_case_input(name);
        if (name == kDirectionColumn) plan.direction = static_cast<int>(plan.inputs.size());
        names_input = names_input || input || name == kDirectionColumn;
        plan.inputs.push_back(input);
    }
    if (!names_input)
        throw Failure("no header: the first row names none of the case's inputs (gross_wage, tax_class, ...)");
    plan.names = std::move(header);
    return plan;
}

CaseRow compute_row(const ColumnPlan& plan, const std::vector<std::string_view>& fields, const MasterData& m) {
    CaseRow row;
    if (fields.size() != plan.names.size()) {
        row.error = "the row has " + std::to_string(fields.size()) + " values, the header " +
                    std::to_string(plan.names.size());
        return row;
    }
    PayrollCase c;
    if (plan.direction >= 0) {
        const std::string d = trimmed(fields[static_cast<std::size_t>(plan.direction)]);
        if (d == "1") c.direction = payroll::Direction::net_to_gross;
        else if (!d.empty() && d != "0")
            add_error(row.error, kDirectionColumn, in_quotes(d) + " is not accepted (0 gross to net, 1 net to gross)");
    }
    const bool net_to_gross = c.direction == payroll::Direction::net_to_gross;

    std::array<const std::string_view*, kMostInputs> given{};
    for (std::size_t col = 0; col < fields.size(); ++col) {
        const CaseInput* in = plan.inputs[col];
        if (!in) continue;
        const Entry e = read_entry(fields[col], in->entry);
        if (!e.error.empty()) add_error(row.error, in->name, e.error);
        if (!e.given || !e.error.empty()) continue;
        c.*in->member = e.value;
        given[static_cast<std::size_t>(in - payroll::case_inputs().data())] = &fields[col];
    }

    // The form's tests and adjustments, field by field from the top.
    payroll::GivenInputs given_bits = 0;
    for (std::size_t k = 0; k < given.size(); ++k)
        if (given[k]) given_bits |= payroll::given_input(k);
    const payroll::GivenInputs refused = payroll::settle_case_inputs(c, given_bits);
    for (std::size_t k = 0; k < given.size(); ++k) {
        if (!(refused & payroll::given_input(k))) continue;
        const CaseInput& in = payroll::case_inputs()[k];
        add_error(row.error, in.name, in_quotes(given[k] ? trimmed(*given[k]) : number_text(c.*in.member)) +
                                          " is not accepted (" + in.accepted.rule() + ")");
    }
    if (!row.error.empty()) return row;

    const payroll::CalculationResult result = payroll::start_calculation(c, m);
    if (net_to_gross) {
        if (result.end != payroll::CalculationEnd::matched) {
            row.error = "gross_wage: no gross wage gives the net wage " + sheet_amount(c.wanted_net) +
                        " (the search gave up after " + std::to_string(result.trials) + " trials)";
            return row;
        }
        row.found_gross = c.found_gross;
        row.trials = result.trials;
    }
    row.amounts = {c.wage_tax,
                              c.solidarity_surcharge,
                              c.church_tax,
                              c.health_contribution,
                              c.pension_contribution,
                              c.unemployment_contribution,
                              c.care_contribution,
                              c.chamber_contribution,
                              c.net_wage,
                              c.payout};
    return row;
}

}  // namespace cli
