#pragma once
// Direktversicherung: the case once more with a company pension contribution paid out of
// the wage, side by side with the result, the savings and the export file Direkt.dat.
#include <array>
#include <string>

#include "payroll/master_data.h"
#include "payroll/payroll_case.h"
#include "screen/flow.h"

struct Program;

// The figures of the case without pension insurance, kept while the comparison runs.
struct PensionBaseline {
    double gross_wage, taxable_wage, insurable_wage;
    double wage_tax, church_tax, solidarity_surcharge, net_wage, deduction_or_addition;
};
PensionBaseline baseline_of(const PayrollCase& c);

// Pauschale Lohnsteuer, Solidaritätszuschlag and Kirchensteuer on the contribution.
struct FlatTaxes {
    double wage_tax, solidarity_surcharge, church_tax, total;
};
FlatTaxes flat_taxes(double contribution, double church_taxable, double flat_church_tax_rate);

// The eight figures of the savings window, in the order of Direkt.dat.
struct Savings {
    double contribution;
    double taxes_without, taxes_with, tax_advantage;
    double payout_without, payout_with, flat_taxes, payout_difference;
    double effective_cost() const { return payout_difference + flat_taxes; }
};
Savings savings_of(const PensionBaseline& b, const PayrollCase& with_pension,
                   const MasterData& m, double contribution);

// The bytes of Direkt.dat: the eight figures in the amount mask, CR LF after each.
std::string direkt_dat(const Savings& s);

// The comparison from the result screen's "V" until it is left.
Entry run_pension_comparison(Program& p);
