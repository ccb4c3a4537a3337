// Nettolohnberechnung: one pass over the case, and the net-to-gross search.
#include "payroll/payroll.h"

#include <algorithm>

#include "payroll/rounding.h"
#include "payroll/law.h"

namespace payroll {

using namespace detail;
using namespace law;

double net_wage_of(const PayrollCase& c) {
    return c.gross_wage - c.wage_tax - c.solidarity_surcharge - c.church_tax - c.health_contribution -
           c.pension_contribution - c.unemployment_contribution - c.care_contribution - c.chamber_contribution;
}

namespace {

// The pass after the wage tax.
PassEnd after_wage_tax(PayrollCase& c, const MasterData& m) {
    if (c.wage_tax_only) return PassEnd::after_wage_tax;

    c.solidarity_surcharge =
        solidarity_surcharge({c.wage_tax, c.tax_class, pay_period_of(c.pay_period_table), c.period_count});
    church_tax_step(c, m);
    social_insurance_step(c, m);
    chamber_step(c, m);
    employer_step(c);
    if (c.silent_run) {
        c.silent_run = false;
        return PassEnd::after_contributions;
    }

    c.net_wage = net_wage_of(c);
    c.payout = c.deduction_or_addition + c.net_wage;
    return PassEnd::complete;
}

}  // namespace

PassEnd calculate_case(PayrollCase& c, const MasterData& m) {
    c.wage_tax = period_wage_tax(wage_tax_inputs_of(c));
    return after_wage_tax(c, m);
}

void calculate_cases(std::span<PayrollCase* const> cases, const MasterData& m) {
    constexpr std::size_t kStage = 256;
    WageTaxInputs in[kStage];
    double tax[kStage];
    for (std::size_t first = 0; first < cases.size(); first += kStage) {
        const std::span<PayrollCase* const> part = cases.subspan(first, std::min(kStage, cases.size() - first));
        for (std::size_t i = 0; i < part.size(); ++i) in[i] = wage_tax_inputs_of(*part[i]);
        period_wage_taxes({in, part.size()}, {tax, part.size()});
        for (std::size_t i = 0; i < part.size(); ++i) {
            part[i]->wage_tax = tax[i];
            after_wage_tax(*part[i], m);
        }
    }
}

namespace {

// Net wages are compared cut down to tenths of a pfennig.
double tenths_of_pfennig(double x) { return INT(kSearchMatchDecimals * x) / kSearchMatchDecimals; }

// The search has ended: the form shows the entered net again, the result sheet the gross.
void finish_search(PayrollCase& c) {
    c.found_gross = c.gross_wage;
    c.gross_wage = c.wanted_net;
}

}  // namespace

CalculationResult start_calculation(PayrollCase& c, const MasterData& m,
                                    const std::function<void(const PayrollCase&)>& on_pass) {
    const bool net_to_gross = c.direction == Direction::net_to_gross;
    if (net_to_gross) {
        // First trial at 1.5 times the wanted net (6 times in classes V and VI), first step
        // half of that.
        c.wanted_net = c.gross_wage;
        c.taxable_wage = c.gross_wage;
        c.insurable_wage = c.gross_wage;
        for (double* w : {&c.gross_wage, &c.taxable_wage, &c.insurable_wage}) {
            *w = *w * kSearchSeedFactor;
            if (is_class_v_or_vi(c.tax_class)) *w = *w * kSearchSeedFactorClassVvi;
            *w = *w / kSearchHalving;
        }
        c.gross_step = c.gross_wage / kSearchHalving;
        c.taxable_step = c.taxable_wage / kSearchHalving;
        c.insurable_step = c.insurable_wage / kSearchHalving;
    }

    for (int trials = 1;; ++trials) {
        if (calculate_case(c, m) != PassEnd::complete) return {CalculationEnd::early_end, trials};
        if (on_pass) on_pass(c);
        if (!net_to_gross) return {CalculationEnd::full_pass, trials};

        if (tenths_of_pfennig(c.net_wage) == tenths_of_pfennig(c.wanted_net)) {
            finish_search(c);
            return {CalculationEnd::matched, trials};
        }
        if (trials >= max_search_trials) {
            finish_search(c);
            return {CalculationEnd::no_match, trials};
        }

        const double gross = c.gross_wage, taxable = c.taxable_wage, insurable = c.insurable_wage;
        if (c.wanted_net < c.net_wage) {  // trial gross too high
            c.gross_wage = c.gross_wage - c.gross_step;
            c.taxable_wage = c.taxable_wage - c.taxable_step;
            c.insurable_wage = c.insurable_wage - c.insurable_step;
        } else if (c.wanted_net > c.net_wage) {
            c.gross_wage = c.gross_wage + c.gross_step;
            c.taxable_wage = c.taxable_wage + c.taxable_step;
            c.insurable_wage = c.insurable_wage + c.insurable_step;
        }
        c.gross_step = c.gross_step / kSearchHalving;
        c.taxable_step = c.taxable_step / kSearchHalving;
        c.insurable_step = c.insurable_step / kSearchHalving;

        // Steps too small to move any wage: the next trial would only repeat this one.
        if (c.gross_wage == gross && c.taxable_wage == taxable && c.insurable_wage == insurable) {
            finish_search(c);
            return {CalculationEnd::no_match, trials};
        }
    }
}

}  // namespace payroll
