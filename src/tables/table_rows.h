#pragma once
// Pieces of the printed tables that the tests, the benchmark and the command line reach
// directly: the ten tables' numbers, their inputs, the first bracket and the income tax
// rows. The screen adds its menu texts and headings.
#include "payroll/payroll.h"

namespace tables {

struct TaxTable {
    bool income_tax;
    double table_kind;  // wage tax tables: 1 allgemeine, 2 besondere
    double pay_period;  // wage tax tables: 1 Monat, 2 Tag, 3 Woche, 4 Jahr
    double tax_class;   // income tax tables: 1 Grundtabelle, 3 Splittingtabelle
    double offset;      // wage tax tables: the bracket bounds are offset + n x step
    double step;        // income tax tables: the width of a row
};

inline constexpr int table_count = 10;
inline constexpr double table_max_amount = 9000000;  // the highest from and to amount
// No table runs past this bound, the printing's end test. Never reached: FROM and TO are
// at most table_max_amount, and a table ends with its first row at or above TO, one step
// (at most 108 DM) past it. It stays as the end test of the printed tables.
inline constexpr double table_last_bound = 9900000;

// Table 1 to 10 as the table dialogue numbers them.
const TaxTable& tax_table(int number);

// The inputs every pass of the table works with, set in the case before the first row:
// the table's kind, pay period (a day or week count of 1) or tax class, no child
// allowances, no Freibetrag, and neither the pension payments nor the age relief of the
// last case, which a published table knows nothing of. taxable_wage is the from amount.
void set_table_inputs(payroll::PayrollCase& c, const TaxTable& t, double from);

// The first wage tax bracket bound offset + n x step at or above `from` (a from amount a
// hair above a bound still starts there).
inline double first_bracket(double from, double offset, double step) {
    return payroll::table_step_top(from, offset, step);
}

// The rows of an income tax table: from the row of `from` (5616 or 11232 for 0) to the
// first row whose income is at or above `to`, or above the last bound.
struct IncomeTaxRow {
    double lower, upper;  // whole DM of taxable income
    double tax;           // whole DM
    bool last;
};

class IncomeTaxRowFeed {
public:
    IncomeTaxRowFeed(const TaxTable& t, double from, double to);
    // The next row. Not to be called after the last row.
    IncomeTaxRow next();

private:
    const TaxTable& t_;
    double income_, to_;
};

}  // namespace tables
