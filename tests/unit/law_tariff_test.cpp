// Einkommensteuertarif 1995, worked from the law: each expected tax was worked out by hand
// in exact decimals from the four zones (x the income, or half of it for the
// Splittingtabelle; s = 54 x INT(x / 54), or x itself in the unstepped variant of classes
// V and VI): 0 up to 5616; INT(0.19 s) - 1067 from 5617 to 8153;
// INT((p + 1900) y + 472) with y = (s - 8100) / 10000 and p = 151.94 y cut to three
// decimals from 8154 to 120041; INT(0.53 s) - 22842 from 120042; doubled when halved.
#include <gtest/gtest.h>

#include "payroll/payroll.h"

namespace {

TEST(LawTariff, EachZoneAndEachBoundOfTheTariff) {
    struct Row {
        double income, tariff_class;
        double tax, stepped;
        const char* working;
    };
    const Row rows[] = {
        {1000000, 0, 0, 0, "tariff class 0: no tax at all"},
        {-5000, 1, 0, -5022, "s = 54 x INT(-92.6) = 54 x -93; zero zone"},
        {5616, 1, 0, 5616, "zero zone up to 5616"},
        {5669.99, 1, 0, 5616, "zone b on s = 5616: INT(1067.04) - 1067 = 0"},
        {5670, 1, 10, 5670, "INT(0.19 x 5670 = 1077.3) - 1067"},
        {8153, 1, 472, 8100, "still zone b: INT(1539) - 1067"},
        {8154, 1, 482, 8154, "zone c: y 0.0054, p 0.82, INT(1900.82 x 0.0054 + 472 = 482.264)"},
        {8207, 1, 482, 8154, "the same step"},
        {10000, 1, 836, 9990, "y 0.189, p INT(28.71666)/1000 = 28.716, INT(836.527324)"},
        {14580, 1, 1767, 14580,
         "y 0.648, 151.94 y = 98.45712 -> p 98.457: (1998.457 x 0.648 = 1295.000136) + 472; two decimals "
         "(98.45) would give 1766.9956 -> 1766"},
        {20000, 1, 2943, 19980, "y 1.188, p 180.504, INT(2943.638752)"},
        {50000, 1, 11084, 49950, "y 4.185, p 635.868, INT(11084.60758)"},
        {56754, 1, 13312, 56754,
         "y 4.8654, 151.94 y = 739.248876 -> p 739.248: INT(13312.9962); four decimals (739.2488) give "
         "13313.0001"},
        {120041, 1, 40751, 119988, "last step of zone c: y 11.1888, p 1700.026, INT(40751.9709088)"},
        {120042, 1, 40780, 120042, "zone d: INT(63622.26) - 22842"},
        {250000, 1, 109639, 249966, "INT(0.53 x 249966 = 132481.98) - 22842"},
        {50000, 2, 11084, 49950, "classes 2, 4 and 7 are the Grundtabelle"},
        {50000, 4, 11084, 49950, ""},
        {50000, 7, 11084, 49950, ""},
        {11286, 3, 0, 5616, "Splitting: x 5643 -> s 5616, zone b gives 0"},
        {16000, 3, 902, 7992, "x 8000 -> s 7992: 2 x (INT(1518.48) - 1067 = 451)"},
        {20000, 3, 1672, 9990, "2 x 836"},
        {100000, 3, 22168, 49950, "2 x 11084"},
        {20000, 5, 1676, 10000, "unstepped: s = x = 10000: y 0.19, p 28.868, 2 x INT(838.4849)"},
        {16000, 6, 906, 8000, "unstepped: 2 x (INT(1520) - 1067)"},
        {16305.22, 5, 962, 8152.61,
         "x 8152.61 is in zone b, not c: 2 x (INT(1548.9959) - 1067 = 481); zone c would give 482"},
        {240082, 5, 81560, 120041,
         "x 120041 is in zone c: 2 x INT(40780.0622971); zone d would give 2 x 40779"},
        {240085.54, 5, 81560, 120042.77,
         "x 120042.77 is in zone d: 2 x (INT(63622.6681) - 22842); zone c would give 2 x 40781"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.income << " class " << r.tariff_class << ": " << r.working);
        const payroll::TariffResult t = payroll::tariff_tax(r.income, r.tariff_class);
        EXPECT_EQ(t.tax, r.tax);
        if (r.tariff_class != 0) EXPECT_EQ(t.stepped_income, r.stepped);
    }
}

}  // namespace
