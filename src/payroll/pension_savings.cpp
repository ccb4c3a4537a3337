/*
 * Sets two finished calculations of one case side by side, without and with a pension contribution
 * taken out of the wage. baseline_of has to copy the first before the case is calculated again,
 * because a new pass overwrites its results. savings_of then compares that copy with the case as
 * it stands.
 */
#include "payroll/pension_savings.h"

#include <cmath>

#include "payroll/law.h"

namespace payroll {

PensionBaseline baseline_of(const PayrollCase& c) {
    // Filled by position: all members are doubles, so a swapped pair would still compile.
    return {c.gross_wage, c.taxable_wage, c.insurable_wage, c.wage_tax,
            c.church_tax, c.solidarity_surcharge, c.net_wage, c.deduction_or_addition};
}

FlatTaxes flat_taxes(double contribution, double church_taxable, double flat_church_tax_rate) {
    FlatTaxes t;
    // The wage tax stays unrounded; the two taxes derived from it are cut down to the pfennig
    // (12.349 gives 12.34).
    t.wage_tax = law::kFlatWageTaxRate * contribution;
    t.solidarity_surcharge = std::floor(100 * (law::kSurchargeRate * t.wage_tax)) / 100;
    t.church_tax = church_taxable == 0
                       ? 0
                       : std::floor(100 * (flat_church_tax_rate * t.wage_tax * law::kChurchTaxPercent)) / 100;
    t.total = t.church_tax + t.wage_tax + t.solidarity_surcharge;
    return t;
}

Savings savings_of(const PensionBaseline& b, const PayrollCase& c, const MasterData& m,
                   double contribution) {
    Savings s;
    s.contribution = contribution;
    s.taxes_without = b.church_tax + b.wage_tax + b.solidarity_surcharge;
    s.taxes_with = c.church_tax + c.wage_tax + c.solidarity_surcharge;
    s.tax_advantage = s.taxes_without - s.taxes_with;
    s.payout_without = b.deduction_or_addition + b.net_wage;
    s.payout_with = c.deduction_or_addition + c.net_wage;
    s.flat_taxes = flat_taxes(contribution, c.church_taxable, m.flat_church_tax_rate).total;
    s.payout_difference = s.payout_without - s.payout_with;
    return s;
}

}  // namespace payroll
