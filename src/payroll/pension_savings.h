#pragma once
// Direktversicherung: what a company pension contribution paid out of the wage saves. The
// case is calculated once without and once with the contribution taken out of the wages;
// the contribution itself bears the flat taxes.
#include "master_data.h"
#include "payroll_case.h"
#include "types.h"

namespace payroll {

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
using brixo95::Savings;
Savings savings_of(const PensionBaseline& b, const PayrollCase& with_pension,
                const MasterData& m, double contribution);

}  // namespace payroll
