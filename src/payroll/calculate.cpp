// The library's calculation: typed or named inputs in, a result out.
#include "payroll/brixo95.h"

#include <array>
#include <iterator>

#include "payroll/case_inputs.h"
#include "payroll/form_case.h"
#include "payroll/payroll.h"
#include "payroll/pension_savings.h"

namespace brixo95 {

namespace {

using payroll::CaseInput;
using payroll::case_inputs;
using payroll::PayrollCase;

Result figures_of(const PayrollCase& c) {
    Result r;
    for (std::size_t k = 0; k < std::size(kResultTable); ++k) r.*kResultTable[k].member = c.*kResultRecords[k];
    r.gross_wage = c.gross_wage;
    r.taxable_wage = c.taxable_wage;
    r.insurable_wage = c.insurable_wage;
    return r;
}

// A settled case through the 1995 driver, on a copy.
Result run(PayrollCase c, const Settings& settings, const TrialObserver& on_trial) {
    c.wage_tax_only = false;
    c.silent_run = false;
    const bool searching = c.direction == Direction::net_to_gross;
    int trials = 0;
    std::function<void(const PayrollCase&)> observer;
    if (on_trial)
        observer = [&](const PayrollCase& trial) {
            Result r = figures_of(trial);
            r.trials = ++trials;
            if (searching) r.found_gross = trial.gross_wage;
            on_trial(r);
        };
    const payroll::CalculationResult end = payroll::start_calculation(c, settings, observer);
    Result r = figures_of(c);
    r.trials = end.trials;
    if (searching) {
        r.end = end.end == payroll::CalculationEnd::matched ? End::matched : End::no_match;
        r.found_gross = c.found_gross;
        r.gross_wage = c.found_gross;  // c.gross_wage holds the wanted net again
    }
    return r;
}

}  // namespace

PayrollCase case_of(const Inputs& in) {
    PayrollCase c;
    c.direction = in.direction;
    c.pay_period_table = static_cast<double>(in.pay_period);
    c.period_count = in.period_count;
    c.table_kind = static_cast<double>(in.table_kind);
    c.fund_choice = static_cast<double>(in.fund);
    c.pension_insured = in.pension_insured ? 1 : 0;
    c.unemployment_insured = in.unemployment_insured ? 1 : 0;
    c.care_insured = in.care_insured ? 1 : 0;
    c.church_taxable = in.church_taxable ? 1 : 0;
    c.age_relief = in.age_relief ? 1 : 0;
    c.tax_class = static_cast<double>(in.tax_class.value_or(TaxClass::none));
    c.child_allowances = in.child_allowances;
    c.tax_free_allowance = in.tax_free_allowance;
    c.pension_payments = in.pension_payments;
    c.gross_wage = in.gross_wage.value_or(0);
    c.taxable_wage = in.taxable_wage.value_or(0);
    c.insurable_wage = in.insurable_wage.value_or(0);
    c.deduction_or_addition = in.deduction_or_addition;
    return c;
}

Inputs inputs_of(const PayrollCase& c) {
    Inputs in;
    in.direction = c.direction;
    in.pay_period = payroll::pay_period_of(c.pay_period_table);
    in.period_count = c.period_count;
    in.table_kind = static_cast<TableKind>(static_cast<int>(c.table_kind));
    in.fund = static_cast<Fund>(static_cast<int>(c.fund_choice));
    in.pension_insured = c.pension_insured != 0;
    in.unemployment_insured = c.unemployment_insured != 0;
    in.care_insured = c.care_insured != 0;
    in.church_taxable = c.church_taxable != 0;
    in.age_relief = c.age_relief == 1;
    in.tax_class = static_cast<TaxClass>(static_cast<int>(c.tax_class));
    in.child_allowances = c.child_allowances;
    in.tax_free_allowance = c.tax_free_allowance;
    in.pension_payments = c.pension_payments;
    in.gross_wage = c.gross_wage;
    in.taxable_wage = c.taxable_wage;
    in.insurable_wage = c.insurable_wage;
    in.deduction_or_addition = c.deduction_or_addition;
    return in;
}

// The pass's working values (church_child_reduction, the ceilings) are not in a Result:
// every pass writes them before it reads them, and nothing reads them after it.
void take_result(PayrollCase& c, const Result& r) {
    for (const ResultField& f : kResultTable) c.*record_of(f) = r.*f.member;
    if (c.direction == Direction::net_to_gross) {
        c.wanted_net = c.gross_wage;
        c.found_gross = r.found_gross;
        c.taxable_wage = r.taxable_wage;
        c.insurable_wage = r.insurable_wage;
    }
}

Result calculate(const Inputs& in, const Settings& settings, const TrialObserver& on_trial) {
    PayrollCase c = case_of(in);
    const std::span<const CaseInput> inputs = case_inputs();
    payroll::GivenInputs given = 0;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const bool left_out = (inputs[k].member == &PayrollCase::taxable_wage && !in.taxable_wage) ||
                              (inputs[k].member == &PayrollCase::insurable_wage && !in.insurable_wage);
        if (!left_out) given |= payroll::given_input(k);
    }
    const payroll::GivenInputs refused = payroll::settle_case_inputs(c, given);
    for (std::size_t k = 0; k < inputs.size(); ++k)
        if (refused & payroll::given_input(k))
            throw InputError(not_accepted(inputs[k].name, entry_text(c.*inputs[k].member), inputs[k].accepted));
    if (!in.tax_class) throw InputError(not_given("tax_class"));
    if (!in.gross_wage) throw InputError(not_given("gross_wage"));
    return run(c, settings, on_trial);
}

Result calculate(const CaseReading& reading, const Settings& settings, const TrialObserver& on_trial) {
    if (!reading.errors.empty()) throw reading.errors.front();
    return run(reading.c, settings, on_trial);
}

void calculate_cases(std::span<PayrollCase> cases, const Settings& settings, std::span<Result> results) {
    // Gross to net through payroll::calculate_cases, each case prepared as run() prepares
    // its copy; each search on its own.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        PayrollCase& c = cases[i];
        c.wage_tax_only = false;
        c.silent_run = false;
        if (c.direction == Direction::net_to_gross) results[i] = run(c, settings, {});
    }
    constexpr std::size_t kPart = 256;
    std::array<PayrollCase*, kPart> part;
    std::array<std::size_t, kPart> at;
    for (std::size_t i = 0; i < cases.size();) {
        std::size_t n = 0;
        for (; i < cases.size() && n < kPart; ++i) {
            if (cases[i].direction == Direction::net_to_gross) continue;
            part[n] = &cases[i];
            at[n++] = i;
        }
        payroll::calculate_cases({part.data(), n}, settings);
        for (std::size_t k = 0; k < n; ++k) {
            Result& r = results[at[k]];
            r = figures_of(*part[k]);
            r.trials = 1;  // the one full pass
        }
    }
}

DirectInsurance compare_direct_insurance(const Inputs& in, const Settings& settings, double contribution,
                                         bool liable) {
    if (in.direction != Direction::gross_to_net)
        throw InputError({RefusalCode::net_to_gross_comparison, kDirectionName});
    DirectInsurance d;
    d.without = calculate(in, settings);
    if (auto refused = contribution_refusal(contribution, d.without.gross_wage, entry_text(contribution)))
        throw InputError(std::move(*refused));
    Inputs reduced = in;
    reduced.gross_wage = d.without.gross_wage - contribution;
    reduced.taxable_wage = d.without.taxable_wage - contribution;
    reduced.insurable_wage = liable ? d.without.insurable_wage : d.without.insurable_wage - contribution;
    d.with = calculate(reduced, settings);

    PayrollCase base = case_of(in), with = case_of(reduced);
    base.gross_wage = d.without.gross_wage;
    base.taxable_wage = d.without.taxable_wage;
    base.insurable_wage = d.without.insurable_wage;
    take_result(base, d.without);
    take_result(with, d.with);
    d.savings = payroll::savings_of(payroll::baseline_of(base), with, settings, contribution);
    return d;
}

Refusal no_match_refusal(double wanted_net, int trials) {
    Refusal r(RefusalCode::no_match, "gross_wage");
    r.limit = wanted_net;
    r.trials = trials;
    return r;
}

std::string no_match_message(double wanted_net, int trials) {
    return words(no_match_refusal(wanted_net, trials), Language::english);
}

std::map<std::string, std::string> calculate_named(const Settings& settings,
                                                   const std::map<std::string, std::string>& inputs) {
    std::vector<NamedText> fields;
    bool direction_given = false;
    for (const auto& [name, text] : inputs) {
        direction_given = direction_given || name == kDirectionName;
        if (!is_input_name(name))
            throw InputError(no_input_refusal(name));
        fields.push_back({name, text});
    }
    const CaseReading reading = read_case(fields);
    const Result r = calculate(reading, settings);
    if (r.end == End::no_match) throw InputError(no_match_refusal(reading.c.gross_wage, r.trials));

    std::map<std::string, std::string> out;
    for (const ResultField& f : result_fields()) out[f.name] = sheet_amount(r.*f.member);
    if (direction_given) {
        const bool searched = r.end == End::matched;
        out[kFoundGrossName] = searched ? sheet_amount(r.found_gross) : "";
        out[kTrialsName] = searched ? std::to_string(r.trials) : "";
    }
    return out;
}

IncomeTax income_tax(std::string_view income, Tariff tariff, NumberReading reading) {
    const Entry e = read_entry(income, kIncomeEntry, kIncomeName, reading);
    if (e.refusal) throw InputError(std::move(*e.refusal));
    if (!e.given) throw InputError({RefusalCode::no_income, kIncomeName, income});
    const double tariff_class = static_cast<double>(tariff);
    IncomeTax t;
    t.income = e.value;
    t.tax = payroll::tariff_tax(e.value, tariff_class).tax;
    t.solidarity_surcharge = payroll::solidarity_surcharge_of(t.tax, tariff_class, 4, 0);
    t.rate = e.value == 0 ? 0 : 100 * (t.tax + t.solidarity_surcharge) / e.value;
    return t;
}

IncomeTax income_tax(double income, Tariff tariff) {
    return income_tax(entry_text(income), tariff, NumberReading::form);
}

}  // namespace brixo95
