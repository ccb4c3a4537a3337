#pragma once
// The 1995 payroll calculation: income tax tariff, Lohnsteuer, Solidaritätszuschlag,
// Kirchensteuer, social insurance, Arbeitskammer, net wage and the net-to-gross search.
// Every figure must come out bit for bit as the 1995 program's doubles did, so each step
// keeps its operation order and its odd decimal factors.
#include <functional>

#include "payroll/master_data.h"
#include "payroll/payroll_case.h"

namespace payroll {

using ::MasterData;
using ::PayrollCase;

// ---- Income tax tariff ------------------------------------------------------------

struct TariffResult {
    double tax;             // yearly income tax, whole DM
    double stepped_income;  // lower bound of the 54-DM step (of half the income for 3, 5, 6)
};

// tariff_class 0: no tax; 3: Splittingtabelle; 5, 6: halved without stepping, doubled;
// anything else: Grundtabelle.
TariffResult tariff_tax(double income, double tariff_class);

// ---- Lohnsteuer -------------------------------------------------------------------

// Yearly wage tax in whole DM. With without_age_allowances the Versorgungs-Freibetrag
// and the Altersentlastungsbetrag are worked out but not subtracted.
double annual_wage_tax(double wage, double tax_class, double table_kind, double pay_period_table,
                       double period_count, double child_allowances, double tax_free_allowance,
                       double age_relief, double pension_payments, bool without_age_allowances);

// Wage tax of the pay period (all days or weeks together), low-tax relief included.
double period_wage_tax(double wage, double tax_class, double table_kind, double pay_period_table,
                       double period_count, double child_allowances, double tax_free_allowance,
                       double age_relief, double pension_payments);

// ---- Solidaritätszuschlag and Kirchensteuer ---------------------------------------

double solidarity_surcharge_of(double tax, double tax_class, double pay_period, double count);

// Writes church_child_reduction and church_tax from wage_tax.
void church_tax_step(PayrollCase& c, const MasterData& m);

// ---- Social insurance and Arbeitskammer -------------------------------------------

// Writes health_ceiling, pension_ceiling and the four employee shares.
void social_insurance_step(PayrollCase& c, const MasterData& m);

// Writes chamber_contribution.
void chamber_step(PayrollCase& c, const MasterData& m);

// ---- The driver -------------------------------------------------------------------

// The gross wage less the taxes and the employee's contributions, in that order.
double net_wage_of(const PayrollCase& c);

enum class PassEnd {
    after_wage_tax,      // wage_tax_only was set
    after_contributions, // silent_run was set (and is now cleared)
    complete,            // net_wage and payout written
};

// One pass over the case in the fixed order; results after an early end keep their
// previous values.
PassEnd calculate_case(PayrollCase& c, const MasterData& m);

enum class CalculationEnd {
    full_pass,  // gross to net: one complete pass
    early_end,  // a run flag ended the (first) pass before the net wage
    matched,    // net to gross: found_gross holds the gross wage, gross_wage the wanted net
    no_match,   // net to gross: the bound was reached; found_gross holds the last trial
};

struct CalculationResult {
    CalculationEnd end;
    int trials;  // complete or early-ended passes run
};

// Called after every complete pass (the single one of gross to net, each trial of the
// search) before the search moves the wages, so the caller can draw the figures.
using TrialObserver = std::function<void(const PayrollCase&)>;

// A search whose steps cannot reach the wanted net (a negative net, say) gives up here.
inline constexpr int max_search_trials = 200;

// Direction "0": one pass. Otherwise the net-to-gross search from the wanted net held
// in gross_wage, ending on a match, on steps too small to move the wages any more, or
// after max_search_trials trials.
CalculationResult start_calculation(PayrollCase& c, const MasterData& m,
                                    const TrialObserver& on_trial = {});

}  // namespace payroll
