#pragma once
// The 1995 payroll calculation: income tax tariff, Lohnsteuer, Solidaritätszuschlag,
// Kirchensteuer, social insurance, Arbeitskammer, net wage and the net-to-gross search.
// Every figure must come out bit for bit as the 1995 program's doubles did, so each step
// keeps its operation order and its odd decimal factors.
#include <array>
#include <functional>
#include <span>

#include "master_data.h"
#include "pay_period.h"
#include "payroll_case.h"

namespace payroll {

namespace trace {
class Trace;  // trace.h: the recorder of a proof
}

// ---- Income tax tariff ------------------------------------------------------------

struct TariffResult {
    double tax;             // yearly income tax, whole DM
    double stepped_income;  // lower bound of the 54-DM step (of half the income for 3, 5, 6)
};

struct TariffInputs {
    double income = 0;        // yearly, DM
    // 0: no tax; 3: Splittingtabelle; 5, 6: halved without stepping, doubled;
    // anything else: Grundtabelle.
    double tariff_class = 1;
};

// The yearly income tax of a yearly taxable income: whole DM, and the stepped income in DM.
TariffResult tariff_tax(const TariffInputs& in);
// The same, its steps recorded by the tracer (trace.h); the income is the step of that
// name, or the input "income" when the name is null.
template <class T>
TariffResult tariff_tax(T& t, const TariffInputs& in, const char* income_name);
// The same from the income (DM per year) and the tariff class.
TariffResult tariff_tax(double income, double tariff_class);

// ---- Table steps --------------------------------------------------------------------

// The smallest offset + k x step (k whole) not below `amount`; the quotient is cut down
// to five decimals first, so an excess of less than a hundred-thousandth of a step is
// ignored. The wage tax steps the yearly wage so (55.99 + 54 k); the printed tables find
// their first row so.
double table_step_top(double amount, double offset, double step);

// The yearly wage (DM) raised to the top of its 54-DM table step.
inline double stepped_yearly_wage(double yearly_wage) { return table_step_top(yearly_wage, law::kWageStepTop, law::kWageStep); }

// ---- Lohnsteuer -------------------------------------------------------------------

struct WageTaxInputs {
    double wage = 0;                // of the pay period; days and weeks all together
    double tax_class = 0;           // 1..6, 0 none
    double table_kind = 1;          // 1 allgemeine, 2 besondere; 3/4 without low-tax relief
    PayPeriod pay_period = PayPeriod::month;
    double period_count = 0;        // days or weeks the wage covers
    double child_allowances = 0;
    double tax_free_allowance = 0;  // Freibetrag of one period (not times the count)
    double age_relief = 0;          // 1: Altersentlastungsbetrag
    double pension_payments = 0;    // Versorgungsbezüge in the wage, same span
};

// The case's wage tax inputs (its taxable wage in DM as the wage).
WageTaxInputs wage_tax_inputs_of(const PayrollCase& c);

// The yearly wage tax, whole DM per year. With without_age_allowances the
// Versorgungs-Freibetrag and the Altersentlastungsbetrag are worked out but not subtracted.
double annual_wage_tax(const WageTaxInputs& in, bool without_age_allowances);

// The wage tax of the pay period in DM (all days or weeks together), low-tax relief included.
double period_wage_tax(const WageTaxInputs& in);
double period_wage_tax(const WageTaxInputs& in, trace::Trace& t);
// period_wage_tax of each of `in` into the same place of `out` (as long), bit for bit, the
// cases' steps worked in turns so that the processor overlaps them.
void period_wage_taxes(std::span<const WageTaxInputs> in, std::span<double> out);

// The same two (whole DM per year; DM of the period) from the case's fields in their order.
double annual_wage_tax(double wage, double tax_class, double table_kind, double pay_period_table,
                       double period_count, double child_allowances, double tax_free_allowance,
                                   double age_relief, double pension_payments, bool without_age_allowances);
double period_wage_tax(double wage, double tax_class, double table_kind, double pay_period_table,
                       double period_count, double child_allowances, double tax_free_allowance,
                                   double age_relief, double pension_payments);

// The passes of a printed wage tax table row: classes I, III, V, VI without children, then
// classes I to IV with each of kTableChildAllowances.
inline constexpr std::array<double, 4> kTableChildlessClasses = {1, 3, 5, 6};
inline constexpr std::array<double, 6> kTableChildAllowances = {0.5, 1, 1.5, 2, 2.5, 3};
using WageTaxRow = std::array<double, 28>;

// period_wage_tax of in.wage in each class and child allowance of a table row (the tax
// class and child allowances of `in` are not read), bit for bit, with the work the 28
// share done once.
void wage_tax_row(const WageTaxInputs& in, WageTaxRow& out);

// ---- Solidaritätszuschlag and Kirchensteuer ---------------------------------------

struct SurchargeInputs {
    double wage_tax = 0;     // of the pay period
    double tax_class = 0;
    PayPeriod pay_period = PayPeriod::month;
    double period_count = 0; // days or weeks: the Freigrenze counts once for each
    const char* tax_step = "wage_tax";  // the proof's step of the tax
};

// The Solidaritätszuschlag on the period's wage tax, DM for the pay period.
double solidarity_surcharge(const SurchargeInputs& in);
double solidarity_surcharge(const SurchargeInputs& in, trace::Trace& t);
// The same from arguments: wage tax (DM), tax class, pay_period_table, day or week count.
double solidarity_surcharge_of(double tax, double tax_class, double pay_period, double count);

// The Kirchensteuer of the period, DM: writes church_child_reduction and church_tax from
// wage_tax.
void church_tax_step(PayrollCase& c, const MasterData& m);
void church_tax_step(PayrollCase& c, const MasterData& m, trace::Trace& t);

// ---- Social insurance and Arbeitskammer -------------------------------------------

// The employee's insurance shares of the period, DM: writes health_ceiling, pension_ceiling
// and the four shares.
void social_insurance_step(PayrollCase& c, const MasterData& m);
void social_insurance_step(PayrollCase& c, const MasterData& m, trace::Trace& t);

// The Arbeitskammer contribution of the period, DM: writes chamber_contribution.
void chamber_step(PayrollCase& c, const MasterData& m);
void chamber_step(PayrollCase& c, const MasterData& m, trace::Trace& t);

// ---- The employer's share -------------------------------------------------------------

// The employer's shares of the four insurances and the employer's total cost of the period,
// DM: writes the employer_... fields after social_insurance_step. In 1995 the employer bore
// the other half of each contribution on the same base up to the same ceiling, at the same
// half of the rate, factor and rounding, so each share is the employee's share that step
// wrote; none goes to the Arbeitskammer. The total cost is the (trial) gross wage and the
// four shares, without the deduction or addition.
void employer_step(PayrollCase& c);
void employer_step(PayrollCase& c, trace::Trace& t);

// ---- The driver -------------------------------------------------------------------

// The net wage in DM: the gross wage less the taxes and the employee's contributions, in
// that order.
double net_wage_of(const PayrollCase& c);

enum class PassEnd {
    after_wage_tax,      // wage_tax_only was set
    after_contributions, // silent_run was set (and is now cleared)
    complete,            // net_wage and payout written
};

// One pass over the case in the fixed order, writing its results in DM of the pay period;
// results after an early end keep their previous values.
PassEnd calculate_case(PayrollCase& c, const MasterData& m);
PassEnd calculate_case(PayrollCase& c, const MasterData& m, trace::Trace& t);
// calculate_case of each case, bit for bit, the wage taxes worked as period_wage_taxes does.
void calculate_cases(std::span<PayrollCase* const> cases, const MasterData& m);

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

// A search whose steps cannot reach the wanted net (a negative net, say) gives up here.
// Never reached: the steps halve after every trial, so within a double's 53 bits (about
// 55 trials) they no longer move the wages, and the search ends on that rule first. The
// bound stays as the search's guarantee of an end, whatever the steps do.
inline constexpr int max_search_trials = 200;

// Computes the case, its results in DM of the pay period. Direction "0": one pass.
// Otherwise the net-to-gross search from the wanted net held in gross_wage, ending on a match, on steps too small to move the wages any more, or
// after max_search_trials trials. on_pass sees the case after every complete pass (the
// single one of gross to net, each trial of the search) before the search moves the
// wages; brixo95::calculate hands it on to its TrialObserver as a Result.
CalculationResult start_calculation(PayrollCase& c, const MasterData& m,
                                    const std::function<void(const PayrollCase&)>& on_pass = {});
// The same with its steps recorded: those of the search and of its last trial.
CalculationResult start_calculation(PayrollCase& c, const MasterData& m,
                                    const std::function<void(const PayrollCase&)>& on_pass, trace::Trace& t);

}  // namespace payroll
