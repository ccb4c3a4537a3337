// The calculation's entry points by plain numbers, as outside tools have always called them.
#include "payroll/payroll.h"

namespace payroll {

// The braces make a TariffInputs, so the call goes to the overload taking that record and not back
// to this one.
TariffResult tariff_tax(double income, double tariff_class) { return tariff_tax(TariffInputs{income, tariff_class}); }

double annual_wage_tax(double wage, double tax_class, double table_kind, double pay_period_table, double period_count,
                       double child_allowances, double tax_free_allowance, double age_relief, double pension_payments,
                       bool without_age_allowances) {
    // The values fill the record by position, and nearly all are doubles, so the compiler would
    // not notice two of them swapped. pay_period_of lets only exactly 1 to 4 through as a period:
    // 2.5 becomes PayPeriod::none.
    return annual_wage_tax({wage, tax_class, table_kind, pay_period_of(pay_period_table), period_count,
                            child_allowances, tax_free_allowance, age_relief, pension_payments},
                           without_age_allowances);
}

double period_wage_tax(double wage, double tax_class, double table_kind, double pay_period_table, double period_count,
                       double child_allowances, double tax_free_allowance, double age_relief, double pension_payments) {
    return period_wage_tax({wage, tax_class, table_kind, pay_period_of(pay_period_table), period_count,
                            child_allowances, tax_free_allowance, age_relief, pension_payments});
}

double solidarity_surcharge_of(double tax, double tax_class, double pay_period, double count) {
    // The period number is converted here as for the wage taxes, so 3 becomes PayPeriod::week and
    // 7 becomes none.
    return solidarity_surcharge({tax, tax_class, pay_period_of(pay_period), count});
}

}  // namespace payroll
