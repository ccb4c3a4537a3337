// Uses the installed calculation library as any other program would: the settings of a
// Stamm.dat, the 4000 DM case by name, a refused value, and an old entry point.
//   consumer <Stamm.dat>
#include <brixo95/brixo95.h>
#include <brixo95/payroll.h>
#include <brixo95/version.h>

#include <cstdio>

static_assert(BRIXO95_VERSION_NUMBER >= 10000, "the version macros are there");

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const brixo95::Settings settings = brixo95::read_settings(argv[1]);
    const auto out = brixo95::calculate_named(settings, {{"tax_class", "1"}, {"gross_wage", "4000"}});
    // Wage tax of 4000 DM a month in class I, general table, no children.
    const double tax = payroll::period_wage_tax(4000, 1, 1, 1, 1, 0, 0, 0, 0);
    std::string refused;
    try {
        brixo95::calculate_named(settings, {{"tax_class", "9"}, {"gross_wage", "4000"}});
    } catch (const brixo95::InputError& e) {
        refused = e.field();
    }
    std::printf("%s: net wage %s, wage tax %.2f, refused %s\n", BRIXO95_VERSION, out.at("net_wage").c_str(), tax,
                refused.c_str());
}
