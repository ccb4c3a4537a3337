// Uses the installed calculation library as any other program would.
#include <brixo95/payroll.h>
#include <brixo95/version.h>

#include <cstdio>

static_assert(BRIXO95_VERSION_NUMBER >= 10000, "the version macros are there");

int main() {
    // Wage tax of 4000 DM a month in tax class I, general table, no children, and its
    // solidarity surcharge: the figures of the result sheet.
    const double tax = payroll::period_wage_tax(4000, 1, 1, 1, 1, 0, 0, 0, 0);
    const double surcharge = payroll::solidarity_surcharge_of(tax, 1, 1, 1);
    std::printf("%s: wage tax %.2f, solidarity surcharge %.2f\n", BRIXO95_VERSION, tax, surcharge);
}
