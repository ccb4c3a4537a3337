#pragma once
// The one payroll case of the run: the form's inputs, the run flags, the results of the
// last pass and the working fields of the net-to-gross search. Plain data only.
#include <string>

#include "types.h"

namespace payroll {

using brixo95::Direction;

struct PayrollCase {
    // Inputs (the net pay form edits these; they carry over from case to case).
    payroll::Direction direction = payroll::Direction::gross_to_net;
    double pay_period_table = 1;        // 0 none, 1 Monat, 2 Tag, 3 Woche, 4 Jahr
    double period_count = 0;            // days or weeks the wages cover
    double table_kind = 1;              // 1 allgemeine, 2 besondere; 3/4 without low-tax relief
    double fund_choice = 1;             // health insurance fund 1..5, 0 none
    double pension_insured = 1;
    double unemployment_insured = 1;
    double care_insured = 1;
    double church_taxable = 1;
    double age_relief = 0;              // Altersentlastungsbetrag
    double tax_class = 0;               // Steuerklasse I..VI, 0 none
    double child_allowances = 0;        // Kinderfreibeträge
    double tax_free_allowance = 0;      // Freibetrag of the pay period
    double pension_payments = 0;        // Versorgungsbezüge contained in the wage
    double gross_wage = 0;
    double taxable_wage = 0;
    double insurable_wage = 0;
    double deduction_or_addition = 0;   // Abzug (negative) / Zuzahlung

    // Run flags.
    bool wage_tax_only = false;         // table printing: stop after the wage tax
    bool silent_run = false;            // pension comparison: stop before the net wage

    // Results of the last pass, written in this order.
    double wage_tax = 0;
    double solidarity_surcharge = 0;
    double church_child_reduction = 0;
    double church_tax = 0;
    double health_ceiling = 0;
    double pension_ceiling = 0;
    double health_contribution = 0;
    double pension_contribution = 0;
    double unemployment_contribution = 0;
    double care_contribution = 0;
    double chamber_contribution = 0;
    double net_wage = 0;
    double payout = 0;
    // The employer's side of the pass (shown only where a face asks for it).
    double employer_health_contribution = 0;
    double employer_pension_contribution = 0;
    double employer_unemployment_contribution = 0;
    double employer_care_contribution = 0;
    double employer_total_cost = 0;

    // Net-to-gross search.
    double wanted_net = 0;
    double gross_step = 0;
    double taxable_step = 0;
    double insurable_step = 0;
    double found_gross = 0;
};

}  // namespace payroll
