// Einkommensteuertarif 1995, worked from the law: each expected tax was worked out by hand
// in exact decimals from the four zones (x the income, or half of it for the
// Splittingtabelle; s = 54 x INT(x / 54), or x itself in the unstepped variant of classes
// V and VI): 0 up to 5616; INT(0.19 s) - 1067 from 5617 to 8153;
// INT((p + 1900) y + 472) with y = (s - 8100) / 10000 and p = 151.94 y cut to three
// decimals from 8154 to 120041; INT(0.53 s) - 22842 from 120042; doubled when halved.
#include <gtest/gtest.h>

#include "case_table.h"
#include "payroll/payroll.h"

namespace {

// The rows, each with its working, are tests/data/cases/tariff.csv; the command line's
// income-tax, the module and the API run the Grundtabelle's and the Splittingtabelle's rows.
TEST(LawTariff, EachZoneAndEachBoundOfTheTariff) {
    for (const auto& r : case_table("tariff.csv")) {
        SCOPED_TRACE(r.at("income") + " class " + r.at("tariff_class") + ": " + r.at("working"));
        const double tariff_class = std::stod(r.at("tariff_class"));
        const payroll::TariffResult t = payroll::tariff_tax(std::stod(r.at("income")), tariff_class);
        EXPECT_EQ(t.tax, std::stod(r.at("tax")));
        if (tariff_class != 0) { EXPECT_EQ(t.stepped_income, std::stod(r.at("stepped_income"))); }
    }
}

}  // namespace
