// Nettolohnberechnung: one pass over the case, and the net-to-gross search.
#include "payroll/payroll.h"

#include <algorithm>

#include "payroll/rounding.h"
#include "payroll/law.h"
#include "payroll/trace.h"
#include "payroll/case_inputs.h"

namespace payroll {

using namespace detail;
using namespace law;

namespace {

// T is the recorder, so one formula serves plain and traced passes. All eight deductions are the
// employee's own; employer shares and deduction_or_addition stay out, and the latter enters only
// in the payout.
template <class T>
double net_wage_of(T& t, const PayrollCase& c) {
    t.group("Nettolohn");
    auto s = t.step("net_wage", "Nettolohn", trace::own());
    return s.done(s.input(c.gross_wage, "gross_wage") - s.ref(c.wage_tax, "wage_tax") -
                  s.ref(c.solidarity_surcharge, "solidarity_surcharge") - s.ref(c.church_tax, "church_tax") -
                  s.ref(c.health_contribution, "health_contribution") -
                  s.ref(c.pension_contribution, "pension_contribution") -
                  s.ref(c.unemployment_contribution, "unemployment_contribution") -
                  s.ref(c.care_contribution, "care_contribution") -
                  s.ref(c.chamber_contribution, "chamber_contribution"));
}

// Plain passes land here and copy nothing. For a trace::Trace the ordinary function below wins
// over this template, so only traced passes build the input list.
template <class T>
void record_inputs(T&, const PayrollCase&) {}
void record_inputs(trace::Trace& t, const PayrollCase& c) {
    std::vector<brixo95::ProofInput> inputs;
    // During a search this runs once per trial, so gross_wage is recorded with the trial's value.
    // The wanted net is no row of the input table and is added separately.
    for (const CaseInput& f : case_inputs()) inputs.push_back({f.name, c.*f.member});
    if (c.direction == Direction::net_to_gross) inputs.push_back({"wanted_net", c.wanted_net});
    t.begin_pass(std::move(inputs));
}

// The pass after the wage tax.
template <class T>
PassEnd after_wage_tax(T& t, PayrollCase& c, const MasterData& m) {
    // Stops with only wage_tax renewed; the other result members keep what they held before the
    // pass.
    if (c.wage_tax_only) return PassEnd::after_wage_tax;

    // The order matters: the surcharge reads the wage tax already stored in the case, and
    // employer_step copies the employee's contributions, so it must come after the social
    // insurance.
    c.solidarity_surcharge =
        solidarity_surcharge({c.wage_tax, c.tax_class, pay_period_of(c.pay_period_table), c.period_count}, t);
    church_tax_step(c, m, t);
    social_insurance_step(c, m, t);
    chamber_step(c, m, t);
    employer_step(c, t);
    // The flag holds for one pass only. It is cleared before returning, so the next pass over the
    // same case goes on to net wage and payout.
    if (c.silent_run) {
        c.silent_run = false;
        return PassEnd::after_contributions;
    }

    c.net_wage = net_wage_of(t, c);
    t.group("Auszahlung");
    auto s = t.step("payout", "Auszahlung", trace::own());
    // The amount is added with its sign: a net wage of 3000 and an entry of -200 pay out 2800.
    // net_wage must be stored first, as it is read back here.
    c.payout = s.done(s.input(c.deduction_or_addition, "deduction_or_addition") + s.ref(c.net_wage, "net_wage"));
    return PassEnd::complete;
}

template <class T>
PassEnd calculate_case_of(T& t, PayrollCase& c, const MasterData& m) {
    record_inputs(t, c);
    c.wage_tax = period_wage_tax(wage_tax_inputs_of(c), t);
    return after_wage_tax(t, c, m);
}

}  // namespace

double net_wage_of(const PayrollCase& c) {
    trace::NoTrace t;
    return net_wage_of(t, c);
}

PassEnd calculate_case(PayrollCase& c, const MasterData& m) {
    trace::NoTrace t;
    return calculate_case_of(t, c, m);
}
PassEnd calculate_case(PayrollCase& c, const MasterData& m, trace::Trace& t) { return calculate_case_of(t, c, m); }

// Works in three rounds per block: collect the wage tax inputs, compute the taxes together, then
// finish each case. There is no search here: each case gets a single pass with the gross it holds,
// and how far that pass came is not reported.
void calculate_cases(std::span<PayrollCase* const> cases, const MasterData& m) {
    trace::NoTrace t;
    constexpr std::size_t kStage = 256;
    WageTaxInputs in[kStage];
    double tax[kStage];
    for (std::size_t first = 0; first < cases.size(); first += kStage) {
        // The last block may be shorter: 600 cases run as 256, 256 and 88. An empty span never
        // enters the loop.
        const std::span<PayrollCase* const> part = cases.subspan(first, std::min(kStage, cases.size() - first));
        for (std::size_t i = 0; i < part.size(); ++i) in[i] = wage_tax_inputs_of(*part[i]);
        period_wage_taxes({in, part.size()}, {tax, part.size()});
        // tax[i] belongs to part[i], so the index must mean the same case in all three rounds.
        for (std::size_t i = 0; i < part.size(); ++i) {
            part[i]->wage_tax = tax[i];
            after_wage_tax(t, *part[i], m);
        }
    }
}

namespace {

// Net wages are compared cut down to tenths of a pfennig.
double tenths_of_pfennig(double x) { return INT(kSearchMatchDecimals * x) / kSearchMatchDecimals; }

// The search has ended: the form shows the entered net again, the result sheet the gross.
void finish_search(PayrollCase& c) {
    // The found gross has to be saved before gross_wage is overwritten. Taxable and insurable wage
    // keep the values of the last trial.
    c.found_gross = c.gross_wage;
    c.gross_wage = c.wanted_net;
}

}  // namespace

namespace {

// Gross to net is a single pass. Net to gross expects the wanted net in gross_wage and closes in
// on the gross by moving three wages up or down in steps that halve after each trial.
template <class T>
CalculationResult search_of(T& t, PayrollCase& c, const MasterData& m,
                            const std::function<void(const PayrollCase&)>& on_pass) {
    const bool net_to_gross = c.direction == Direction::net_to_gross;
    if (net_to_gross) {
        // First trial at 1.5 times the wanted net (6 times in classes V and VI), first step
        // half of that.
        c.wanted_net = c.gross_wage;
        // Any taxable or insurable wage entered before is overwritten: in a search all three start
        // from the wanted net.
        c.taxable_wage = c.gross_wage;
        c.insurable_wage = c.gross_wage;
        t.group("Suche des Bruttolohns");
        static constexpr const char* kNames[] = {"first_trial_gross_wage", "first_trial_taxable_wage",
                                                 "first_trial_insurable_wage"};
        static constexpr const char* kLabels[] = {"erster Versuch: Bruttolohn", "erster Versuch: steuerpflichtig",
                                                  "erster Versuch: sozialversicherungspflichtig"};
        int k = 0;
        // A wanted net of 2000 gives a first trial of 3000, or 12000 in classes V and VI.
        for (double* w : {&c.gross_wage, &c.taxable_wage, &c.insurable_wage}) {
            auto s = t.step(kNames[k], kLabels[k], trace::own("search_seed_factor"));
            ++k;
            auto x = s.input(*w, "wanted_net") * s.own(kSearchSeedFactor, "search_seed_factor");
            if (is_class_v_or_vi(c.tax_class)) x = x * s.own(kSearchSeedFactorClassVvi, "search_seed_factor_class_v_vi");
            *w = s.done(x / s.own(kSearchHalving, "search_halving"));
        }
        t.keep_steps();
        // The halving steps together add up to less than the first trial. For a wanted net of 2000
        // with a trial of 3000, the search can therefore only reach a gross between 0 and 6000.
        c.gross_step = c.gross_wage / kSearchHalving;
        c.taxable_step = c.taxable_wage / kSearchHalving;
        c.insurable_step = c.insurable_wage / kSearchHalving;
    }

    for (int trials = 1;; ++trials) {
        // A pass that ended early has no new net wage to compare, so the search cannot go on. The
        // count includes this pass.
        if (calculate_case(c, m, t) != PassEnd::complete) return {CalculationEnd::early_end, trials};
        // The observer sees the trial gross in gross_wage, since finish_search has not yet put the
        // wanted net back.
        if (on_pass) on_pass(c);
        if (!net_to_gross) return {CalculationEnd::full_pass, trials};
        t.trial(c.gross_wage, c.net_wage);

        // Both sides are cut, not rounded: 1234.5678 counts as 1234.567. Two nets on either side
        // of a cut, such as 1999.9996 and 2000.0001, do not match.
        if (tenths_of_pfennig(c.net_wage) == tenths_of_pfennig(c.wanted_net)) {
            t.search_end(trials, true);
            finish_search(c);
            return {CalculationEnd::matched, trials};
        }
        // Tested after the match, so the last allowed trial can still succeed, and before the
        // wages move, so found_gross is the gross this net was computed from.
        if (trials >= max_search_trials) {
            t.search_end(trials, false);
            finish_search(c);
            return {CalculationEnd::no_match, trials};
        }

        // Kept to see below whether the step still changed anything.
        const double gross = c.gross_wage, taxable = c.taxable_wage, insurable = c.insurable_wage;
        // Relies on the net rising with the gross. When neither comparison holds the wages stay
        // put, and the check further down ends the search.
        if (c.wanted_net < c.net_wage) {  // trial gross too high
            c.gross_wage = c.gross_wage - c.gross_step;
            c.taxable_wage = c.taxable_wage - c.taxable_step;
            c.insurable_wage = c.insurable_wage - c.insurable_step;
        } else if (c.wanted_net > c.net_wage) {
            c.gross_wage = c.gross_wage + c.gross_step;
            c.taxable_wage = c.taxable_wage + c.taxable_step;
            c.insurable_wage = c.insurable_wage + c.insurable_step;
        }
        // Halved only after the move. From 3000 with step 1500, a net too high leads to 1500 with
        // step 750; a net then too low leads to 2250 with step 375.
        c.gross_step = c.gross_step / kSearchHalving;
        c.taxable_step = c.taxable_step / kSearchHalving;
        c.insurable_step = c.insurable_step / kSearchHalving;

        // Steps too small to move any wage: the next trial would only repeat this one.
        if (c.gross_wage == gross && c.taxable_wage == taxable && c.insurable_wage == insurable) {
            t.search_end(trials, false);
            finish_search(c);
            return {CalculationEnd::no_match, trials};
        }
    }
}

}  // namespace

// Results are left in the case itself; the return value tells only how the calculation ended and
// after how many passes. An empty on_pass is allowed.
CalculationResult start_calculation(PayrollCase& c, const MasterData& m,
                                    const std::function<void(const PayrollCase&)>& on_pass) {
    trace::NoTrace t;
    return search_of(t, c, m, on_pass);
}
CalculationResult start_calculation(PayrollCase& c, const MasterData& m,
                                    const std::function<void(const PayrollCase&)>& on_pass,
                                    trace::Trace& t) {
    return search_of(t, c, m, on_pass);
}

}  // namespace payroll
