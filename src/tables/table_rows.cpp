/*
 * Keeps the fixed numbers of the ten tables, prepares a case for them and steps through the income
 * tax rows. The table entries are constants that live as long as the program, so a row feed can
 * hold a reference to one.
 */
#include "tables/table_rows.h"

#include "payroll/payroll.h"

namespace tables {

namespace {

using namespace payroll::law;

constexpr TaxTable kTables[table_count] = {
    {false, 1, 1, 0, kMonthTableOffset, kMonthTableStep}, {false, 1, 2, 0, kDayTableOffset, kDayTableStep},
    {false, 1, 3, 0, kWeekTableOffset, kWeekTableStep},   {false, 1, 4, 0, kYearTableOffset, kYearTableStep},
    {false, 2, 1, 0, kMonthTableOffset, kMonthTableStep}, {false, 2, 2, 0, kDayTableOffset, kDayTableStep},
    {false, 2, 3, 0, kWeekTableOffset, kWeekTableStep},   {false, 2, 4, 0, kYearTableOffset, kYearTableStep},
    {true, 0, 0, 1, 0, kGrundtabelleStep},                {true, 0, 0, 3, 0, kSplittingtabelleStep},
};

}  // namespace

// No range check: the number must be 1 to 10.
const TaxTable& tax_table(int number) { return kTables[number - 1]; }

void set_table_inputs(payroll::PayrollCase& c, const TaxTable& t, double from) {
    c.taxable_wage = from;
    // Income tax tables keep this 1; their own table_kind is 0 and is not copied.
    c.table_kind = 1;
    c.child_allowances = 0;
    c.tax_free_allowance = 0;
    c.age_relief = 0;
    c.pension_payments = 0;
    if (t.income_tax) {
        c.tax_class = t.tax_class;
    } else {
        c.table_kind = t.table_kind;
        c.pay_period_table = t.pay_period;
        if (payroll::rules_of(payroll::pay_period_of(t.pay_period)).per_day_or_week) c.period_count = 1;
    }
}

IncomeTaxRowFeed::IncomeTaxRowFeed(const TaxTable& t, double from, double to)
    : t_(t), income_(from == 0 ? (t.tax_class == 3 ? kSplittingtabelleFirstRow : kGrundtabelleFirstRow) : from), to_(to) {}

IncomeTaxRow IncomeTaxRowFeed::next() {
    const payroll::TariffResult r = payroll::tariff_tax(income_, t_.tax_class);
    const double lower = t_.tax_class == 3 ? kSplittingFactor * r.stepped_income : r.stepped_income;
    // Judged by the income before it moves on, so even a `to` below `from` yields one row.
    const IncomeTaxRow row{lower, lower + t_.step - 1, r.tax, to_ <= income_ || income_ > table_last_bound};
    // Continues from the row's lower bound, not the income asked for, so a `from` inside a row
    // does not shift later ones.
    income_ = lower + t_.step;
    return row;
}

}  // namespace tables
