// The library's calculation: typed or named inputs in, a result out.
#include "payroll/brixo95.h"

#include <array>
#include <iterator>

#include "payroll/case_inputs.h"
#include "payroll/form_case.h"
#include "payroll/payroll.h"
#include "payroll/pension_savings.h"
#include "payroll/trace.h"

namespace brixo95 {

namespace {

using payroll::CaseInput;
using payroll::case_inputs;
using payroll::PayrollCase;

// kResultTable and kResultRecords are paired by index, so both must keep the same order. The three
// wages are copied apart from the tables; trials, end and found_gross keep their defaults until
// the caller sets them.
Result figures_of(const PayrollCase& c) {
    Result r;
    for (std::size_t k = 0; k < std::size(kResultTable); ++k) r.*kResultTable[k].member = c.*kResultRecords[k];
    r.gross_wage = c.gross_wage;
    r.taxable_wage = c.taxable_wage;
    r.insurable_wage = c.insurable_wage;
    return r;
}

// A settled case through the 1995 driver, on the caller's copy; start(c, observer) runs it
// (recording its steps or not).
template <class Start>
Result run_with(PayrollCase& c, const TrialObserver& on_trial, Start start) {
    // Both flags are cleared on the case itself, so values left over from an earlier use do not
    // reach the run.
    c.wage_tax_only = false;
    c.silent_run = false;
    const bool searching = c.direction == Direction::net_to_gross;
    int trials = 0;
    std::function<void(const PayrollCase&)> observer;
    // Without on_trial the observer stays an empty std::function, and no Result is built for each
    // trial.
    if (on_trial)
        observer = [&](const PayrollCase& trial) {
            Result r = figures_of(trial);
            // This count only numbers the trials for on_trial, from 1 up; the final result takes
            // its count from the driver's end.
            r.trials = ++trials;
            if (searching) r.found_gross = trial.gross_wage;
            on_trial(r);
        };
    const payroll::CalculationResult end = start(c, observer);
    Result r = figures_of(c);
    r.trials = end.trials;
    if (searching) {
        r.end = end.end == payroll::CalculationEnd::matched ? End::matched : End::no_match;
        r.found_gross = c.found_gross;
        r.gross_wage = c.found_gross;  // c.gross_wage holds the wanted net again
    }
    return r;
}

// The plain run on the caller's case itself, and on a copy.
Result run_on(PayrollCase& c, const Settings& settings, const TrialObserver& on_trial) {
    return run_with(c, on_trial, [&](PayrollCase& k, const std::function<void(const PayrollCase&)>& observer) {
        return payroll::start_calculation(k, settings, observer);
    });
}
Result run(PayrollCase c, const Settings& settings, const TrialObserver& on_trial) { return run_on(c, settings, on_trial); }

}  // namespace

// A wage that was left out becomes 0 and a missing tax class becomes TaxClass::none, so the case
// alone no longer tells left out from given. That is why settle also takes the Inputs.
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

// The optional fields all come back filled, so a wage of 0 in the case counts as given when these
// inputs are settled again. The codes are held as doubles and go through int to reach their enums.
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
    // For a search, c.gross_wage must still hold the wanted net wage here, as it is copied to
    // wanted_net; the gross wage found goes to found_gross alone. From gross to net the case keeps
    // its own wages.
    for (const ResultField& f : kResultTable) c.*record_of(f) = r.*f.member;
    if (c.direction == Direction::net_to_gross) {
        c.wanted_net = c.gross_wage;
        c.found_gross = r.found_gross;
        c.taxable_wage = r.taxable_wage;
        c.insurable_wage = r.insurable_wage;
    }
}

namespace {

// The case of typed inputs (case_of) settled as the form settles it; a refused value throws.
void settle(PayrollCase& c, const Inputs& in) {
    const std::span<const CaseInput> inputs = case_inputs();
    payroll::GivenInputs given = 0;
    // Bit k of the mask stands for entry k of case_inputs(). Only the taxable and the insurable
    // wage can be marked as left out; a missing gross wage or tax class counts as given here and
    // is caught at the end.
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const bool left_out = (inputs[k].member == &PayrollCase::taxable_wage && !in.taxable_wage) ||
                              (inputs[k].member == &PayrollCase::insurable_wage && !in.insurable_wage);
        if (!left_out) given |= payroll::given_input(k);
    }
    const payroll::GivenInputs refused = payroll::settle_case_inputs(c, given);
    // With several refused values the first in the order of case_inputs() is the one reported,
    // quoted as it stands in the case after settling.
    for (std::size_t k = 0; k < inputs.size(); ++k)
        if (refused & payroll::given_input(k))
            throw InputError(not_accepted(inputs[k].name, entry_text(c.*inputs[k].member), inputs[k].accepted));
    // These tests come last, so a refused value is reported before a missing one.
    if (!in.tax_class) throw InputError(not_given("tax_class"));
    if (!in.gross_wage) throw InputError(not_given("gross_wage"));
}

// The case is taken by value, so the caller's stays as it was. The trace is tied to the proof
// before the run starts, and run_with gets no trial observer, as the steps are recorded through
// the trace instead.
CaseProof proof_of(PayrollCase c, const Settings& settings) {
    CaseProof proof;
    payroll::trace::Trace trace(proof);
    proof.result = run_with(c, {}, [&](PayrollCase& k, const std::function<void(const PayrollCase&)>& observer) {
        return payroll::start_calculation(k, settings, observer, trace);
    });
    return proof;
}

}  // namespace

Result calculate(const Inputs& in, const Settings& settings, const TrialObserver& on_trial) {
    PayrollCase c = case_of(in);
    settle(c, in);
    return run_on(c, settings, on_trial);
}

// Only the first reading error is thrown. The run works on a copy, so reading.c still holds the
// wanted net wage when refuse_no_match asks for it afterwards.
Result calculate(const CaseReading& reading, const Settings& settings, const TrialObserver& on_trial) {
    if (!reading.errors.empty()) throw reading.errors.front();
    return run(reading.c, settings, on_trial);
}

CaseProof explain(const Inputs& in, const Settings& settings) {
    PayrollCase c = case_of(in);
    settle(c, in);
    return proof_of(c, settings);
}

CaseProof explain(const CaseReading& reading, const Settings& settings) {
    if (!reading.errors.empty()) throw reading.errors.front();
    return proof_of(reading.c, settings);
}

// results needs at least as many elements as cases, since result i belongs to case i. Nothing is
// settled or checked here, so the cases must come in settled. Gross-to-net cases are calculated in
// place, whereas a search runs on a copy and changes only the two flags of its case.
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
    // The inner loop moves i on, past the searches already done, and stops at 256 collected cases:
    // 600 gross-to-net cases go in parts of 256, 256 and 88. at remembers where each came from; if
    // case 1 of three is a search, part holds cases 0 and 2 and at holds 0 and 2. When only
    // searches remain, n is 0 and the part is empty.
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
    // The plain case is calculated first because the contribution is checked against its settled
    // gross wage.
    d.without = calculate(in, settings);
    if (auto refused = contribution_refusal(contribution, d.without.gross_wage, entry_text(contribution)))
        throw InputError(std::move(*refused));
    Inputs reduced = in;
    // All three wages are set from the settled ones, so none counts as left out in the second run.
    // With wages of 4000 and a contribution of 200, gross and taxable wage become 3800; the
    // insurable wage becomes 3800 too, or stays at 4000 if the contribution is liable.
    reduced.gross_wage = d.without.gross_wage - contribution;
    reduced.taxable_wage = d.without.taxable_wage - contribution;
    reduced.insurable_wage = liable ? d.without.insurable_wage : d.without.insurable_wage - contribution;
    d.with = calculate(reduced, settings);

    PayrollCase base = case_of(in), with = case_of(reduced);
    // case_of(in) has 0 for a wage that was left out, so the base case takes the settled wages
    // from the result. The other case needs no such step, as reduced names all three.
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
    // The wanted net wage travels in the refusal's limit, from which the message can be worded
    // later.
    r.limit = wanted_net;
    r.trials = trials;
    return r;
}

std::string no_match_message(double wanted_net, int trials) {
    return words(no_match_refusal(wanted_net, trials), Language::english);
}

namespace {

// The case of texts by name, read as calc reads a row; whether a direction was given.
CaseReading named_case(const std::map<std::string, std::string>& inputs, bool& direction_given) {
    // The map is walked in the order of its names, so the first unknown name in that order is
    // refused before any value is read. A direction counts as given by its name alone, even with
    // an empty text.
    std::vector<NamedText> fields;
    direction_given = false;
    for (const auto& [name, text] : inputs) {
        direction_given = direction_given || name == kDirectionName;
        if (!is_input_name(name))
            throw InputError(no_input_refusal(name));
        fields.push_back({name, text});
    }
    return read_case(fields);
}

void refuse_no_match(const CaseReading& reading, const Result& r) {
    if (r.end == End::no_match) throw InputError(no_match_refusal(reading.c.gross_wage, r.trials));
}

}  // namespace

std::map<std::string, std::string> calculate_named(const Settings& settings,
                                                   const std::map<std::string, std::string>& inputs) {
    bool direction_given = false;
    const CaseReading reading = named_case(inputs, direction_given);
    const Result r = calculate(reading, settings);
    refuse_no_match(reading, r);

    std::map<std::string, std::string> out;
    for (const ResultField& f : result_fields()) out[f.name] = sheet_amount(r.*f.member);
    // Both columns appear as soon as a direction is named, so that the set of columns does not
    // depend on the outcome; they stay empty unless a search matched.
    if (direction_given) {
        const bool searched = r.end == End::matched;
        out[kFoundGrossName] = searched ? sheet_amount(r.found_gross) : "";
        out[kTrialsName] = searched ? std::to_string(r.trials) : "";
    }
    return out;
}

CaseProof explain_named(const Settings& settings, const std::map<std::string, std::string>& inputs) {
    bool direction_given = false;
    const CaseReading reading = named_case(inputs, direction_given);
    CaseProof proof = explain(reading, settings);
    // The test needs the finished run, so the whole proof is made first and then dropped if the
    // search found no match.
    refuse_no_match(reading, proof.result);
    return proof;
}

namespace {

// A refused text and an absent one are told apart: the first passes on the reader's own refusal,
// the second throws no_income.
double read_income(std::string_view income, NumberReading reading) {
    const Entry e = read_entry(income, kIncomeEntry, kIncomeName, reading);
    if (e.refusal) throw InputError(std::move(*e.refusal));
    if (!e.given) throw InputError({RefusalCode::no_income, kIncomeName, income});
    return e.value;
}

// The yearly tax and surcharge of the income screen: the tariff, the surcharge by the
// yearly table, and both together in percent of the income.
template <class T>
IncomeTax income_tax_of(T& t, double income, Tariff tariff) {
    // One template serves both callers: T is NoTrace for the plain figures and Trace for the
    // proof, so the two cannot drift apart. The surcharge is worked out from r.tax, so the tax has
    // to come first.
    const double tariff_class = static_cast<double>(tariff);
    IncomeTax r;
    r.income = income;
    t.group("Einkommensteuer");
    r.tax = payroll::tariff_tax(t, {income, tariff_class}, nullptr).tax;
    r.solidarity_surcharge = payroll::solidarity_surcharge({r.tax, tariff_class, payroll::PayPeriod::year, 0, "tariff_tax"}, t);
    t.group("Steuersatz");
    auto s = t.step("rate", "Einkommensteuer und Zuschlag in % des Einkommens", payroll::trace::own(), false);
    // An income of 0 gets the rate 0 directly, as the formula below divides by the income.
    if (income == 0) {
        s.note("kein Einkommen");
        r.rate = s.done(s.constant(0));
    } else {
        // A tax of 10000 and a surcharge of 750 on an income of 50000 would give 100 * 10750 /
        // 50000 = 21.5.
        r.rate = s.done(s.constant(100) *
                        (s.ref(r.tax, "tariff_tax") + s.ref(r.solidarity_surcharge, "solidarity_surcharge")) /
                        s.input(income, kIncomeName));
    }
    return r;
}

}  // namespace

IncomeTax income_tax(std::string_view income, Tariff tariff, NumberReading reading) {
    payroll::trace::NoTrace t;
    return income_tax_of(t, read_income(income, reading), tariff);
}

IncomeTaxProof explain_income_tax(std::string_view income, Tariff tariff, NumberReading reading) {
    IncomeTaxProof proof;
    payroll::trace::Trace t(proof);
    const double value = read_income(income, reading);
    proof.inputs = {{kIncomeName, value}};
    proof.result = income_tax_of(t, value, tariff);
    return proof;
}

IncomeTax income_tax(double income, Tariff tariff) {
    // The number takes the way through its text, so that it meets the same checks as a typed
    // income. The result's income is the value read back from that text.
    return income_tax(entry_text(income), tariff, NumberReading::form);
}

}  // namespace brixo95
