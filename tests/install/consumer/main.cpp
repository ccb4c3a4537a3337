// Uses the installed calculation library as any other program would, through its typed API
// alone: the settings of a Stamm.dat, the 4000 DM case by name and typed, a refused value,
// the income tax, and the schema's names.
//   consumer <Stamm.dat>
#include <brixo95/brixo95.h>
#include <brixo95/version.h>

#include <cstdio>
#include <string>

static_assert(BRIXO95_VERSION_NUMBER >= 20000, "the version macros are there");

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const brixo95::Settings settings = brixo95::read_settings(argv[1]);
    const auto out = brixo95::calculate_named(settings, {{"tax_class", "1"}, {"gross_wage", "4000"}});

    brixo95::Inputs in;
    in.tax_class = brixo95::TaxClass::I;
    in.gross_wage = 4000;
    int trials = 0;
    const brixo95::Result typed = brixo95::calculate(in, settings, [&](const brixo95::Result&) { ++trials; });

    std::string refused;
    try {
        brixo95::calculate_named(settings, {{"tax_class", "9"}, {"gross_wage", "4000"}});
    } catch (const brixo95::InputError& e) {
        refused = e.field();
    }
    // The Grundtabelle's tax of 20000 DM a year.
    const brixo95::IncomeTax tax = brixo95::income_tax("20000");
    std::printf("%s: net wage %s, wage tax %s in %d trial, refused %s, income tax %s, %zu inputs from %s\n",
                BRIXO95_VERSION, out.at("net_wage").c_str(), brixo95::sheet_amount(typed.wage_tax).c_str(), trials,
                refused.c_str(), brixo95::sheet_amount(tax.tax).c_str(), brixo95::input_fields().size(),
                brixo95::input_fields().front().name);
}
