// Uses the installed calculation library as any other program would.
#include <cstdio>

#include <payroll/payroll.h>

int main() {
    payroll::MasterData settings;
    settings.fund_rate = {13.4, 0, 0, 0, 0};
    settings.care_rate = 1.0;
    settings.church_tax_rate = 9;
    settings.chamber_rate = 0.15;
    settings.chamber_threshold = 1000;
    settings.chamber_max = 20;

    payroll::PayrollCase c;  // monthly, general table, fund 1, all liabilities
    c.tax_class = 1;
    c.gross_wage = c.taxable_wage = c.insurable_wage = 4000;
    payroll::start_calculation(c, settings);
    std::printf("wage tax %.2f, net wage %.2f\n", c.wage_tax, c.net_wage);
}
