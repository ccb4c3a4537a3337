// Lohnsteuer 1995, worked from the law. Each row's expected tax was worked out by hand
// in exact decimals (Python's decimal module as the calculator), following the rules step
// by step: W the yearly wage (12 x (0.01 + wage), 360 x (0.01 + wage / n), the same / 7,
// or the yearly wage itself, less the Freibetrag), less the Versorgungs-Freibetrag F and
// the Altersentlastungsbetrag A, raised to the step top 55.99 + 54 k; V the
// Vorsorgepauschale before -> after the cut to 54; Z the taxable income; T the yearly tax
// (the tariff on Z; classes V and VI: the larger of D = tax(2.5 Z54) - tax(1.5 Z54) and
// M = 19 % of Z54); then the low-tax relief and the tax of the period: T / 12 cut to the
// pfennig, a day's T x 0.0027777778 (a week's 7 T x 0.0027777778) cut, times the count.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "payroll/payroll.h"

namespace {

using payroll::PayPeriod;
using Args = payroll::WageTaxInputs;
constexpr PayPeriod month = PayPeriod::month, day = PayPeriod::day, week = PayPeriod::week, year = PayPeriod::year;

std::string describe(const Args& a) {
    std::ostringstream os;
    os.precision(17);
    os << a.wage << " class " << a.tax_class << " kind " << a.table_kind << " period " << static_cast<int>(a.pay_period)
       << " count " << a.period_count << " children " << a.child_allowances << " allowance " << a.tax_free_allowance
       << " age " << a.age_relief << " pension " << a.pension_payments;
    return os.str();
}

TEST(LawWageTax, TaxOfThePayPeriodByTheRules) {
    struct Row {
        Args args;
        double yearly;  // T, before the low-tax relief
        double tax;
    };
    const Row rows[] = {
        // Vorsorge: R 0, both caps: 2610 + 1305 = 3915 -> 3888:
        //   W 48007.99, V 3915 -> 3888, Z 42011.99, T 8646
        {{4000, 1, 1, month, 1, 0, 0, 0, 0}, 8646, 720.5},
        // class III: 5220 + 2610 = 7830 plus R, Splitting:
        //   W 48007.99, V 8641.4382 -> 8640, Z 37151.99, T 5234
        {{4000, 3, 1, month, 1, 0, 0, 0, 0}, 5234, 436.16},
        // Haushaltsfreibetrag 5616 and one Kinderfreibetrag 4104:
        //   W 48007.99, V 3915 -> 3888, Z 32291.99, T 5943
        {{4000, 2, 1, month, 1, 1, 0, 0, 0}, 5943, 495.25},
        // class IV: Kinderfreibetrag 2052:
        //   W 48007.99, V 3915 -> 3888, Z 39959.99, T 8052
        {{4000, 4, 1, month, 1, 1, 0, 0, 0}, 8052, 671},
        // R = 6000 - 0.16 W > 0; part 2 = 2610 exactly bites; V just above a multiple of 54:
        //   W 28513.99, V 4590.1399 -> 4590, Z 21815.99, T 3351
        {{2376.15, 1, 1, month, 1, 0, 0, 0, 0}, 3351, 279.25},
        // part 2 = 2610 bites; V 0.40 below a multiple of 54:
        //   W 28459.99, V 4589.5999 -> 4536, Z 21815.99, T 3351
        {{2371.65, 1, 1, month, 1, 0, 0, 0, 0}, 3351, 279.25},
        // half of the rest capped at 1305; V just above a multiple of 54:
        //   W 34291.99, V 4428.2816 -> 4428, Z 27755.99, T 4780
        {{2857.65, 1, 1, month, 1, 0, 0, 0, 0}, 4780, 398.33},
        // class III: R = 12000 - 0.16 W > 0, 5220 bites:
        //   W 51625.99, V 9126.2599 -> 9126, Z 40283.99, T 5936
        {{4302.15, 3, 1, month, 1, 0, 0, 0, 0}, 5936, 494.66},
        // class III: half of the rest capped at 2610:
        //   W 67231.99, V 9072.8816 -> 9072, Z 55943.99, T 9668
        {{5602.65, 3, 1, month, 1, 0, 0, 0, 0}, 9668, 805.66},
        // besondere Tabelle at its cap: 2 x 1000 = 2000 -> 1998:
        //   W 48007.99, V 2000 -> 1998, Z 43901.99, T 9205
        {{4000, 1, 2, month, 1, 0, 0, 0, 0}, 9205, 767.08},
        // besondere Tabelle, class III at its cap: 2 x 2000 = 4000 -> 3996:
        //   W 48007.99, V 4000 -> 3996, Z 41795.99, T 6280
        {{4000, 3, 2, month, 1, 0, 0, 0, 0}, 6280, 523.33},
        // besondere Tabelle below its cap (kind 4: no low-tax relief): 2 x 9 % of W:
        //   W 9505.99, V 1711.0782 -> 1674, Z 5723.99, T 10
        {{792.15, 1, 4, month, 1, 0, 0, 0, 0}, 10, 0.83},
        // besondere Tabelle with the low-tax relief: 2.5 x (1201 - 1135) = 165, 165 / 12:
        //   W 15985.99, V 2000 -> 1998, Z 11879.99, T 1201
        {{1332.15, 1, 2, month, 1, 0, 0, 0, 0}, 1201, 13.75},
        // the same without the relief (kind 4): 1201 / 12 = 100.0833:
        {{1332.15, 1, 4, month, 1, 0, 0, 0, 0}, 1201, 100.08},
        // class V: D beats the 19 % minimum M:
        //   W 48007.99, V 0 -> 0, Z 46007.99, T 14018, Z54 45954, D 14018, M 8731
        {{4000, 5, 1, month, 1, 0, 0, 0, 0}, 14018, 1168.16},
        // class VI: no Pauschbetrag, 2 DM deduction:
        //   W 48007.99, V 0 -> 0, Z 48005.99, T 14918, Z54 47952, D 14918, M 9110
        {{4000, 6, 1, month, 1, 0, 0, 0, 0}, 14918, 1243.16},
        // class V above 60048: 53 % on the excess:
        //   W 144019.99, V 0 -> 0, Z 142019.99, T 64304, Z54 60048, D 20888, M 11409
        {{12000, 5, 1, month, 1, 0, 0, 0, 0}, 64304, 5358.66},
        // class VI: D beats M:
        //   W 10801.99, V 0 -> 0, Z 10799.99, T 2128, Z54 10746, D 2128, M 2041
        {{900, 6, 1, month, 1, 0, 0, 0, 0}, 2128, 177.33},
        // class V: D = 0, the 19 % minimum wins:
        //   W 6049.99, V 0 -> 0, Z 4049.99, T 759, Z54 3996, D 0, M 759
        {{500, 5, 1, month, 1, 0, 0, 0, 0}, 759, 63.25},
        // low-tax relief: 2.5 x (T - 1135):
        //   W 18037.99, V 3246.8382 -> 3240, Z 12689.99, T 1365
        {{1500, 1, 1, month, 1, 0, 0, 0, 0}, 1365, 47.91},
        // table kind 3: no relief:
        //   W 18037.99, V 3246.8382 -> 3240, Z 12689.99, T 1365
        {{1500, 1, 3, month, 1, 0, 0, 0, 0}, 1365, 113.75},
        // relief: T just at 1135 gives 0:
        //   W 16633.99, V 2994.1182 -> 2970, Z 11555.99, T 1135
        {{1386.15, 1, 1, month, 1, 0, 0, 0, 0}, 1135, 0},
        // relief: T below 1135, 2.5 x (773 - 1135) is negative, taken as 0:
        //   W 14419.99, V 2595.5982 -> 2592, Z 9719.99, T 773
        {{1200, 1, 1, month, 1, 0, 0, 0, 0}, 773, 0},
        // relief: T = 1880, below 1892:
        //   W 21061.99, V 3791.1582 -> 3780, Z 15173.99, T 1880
        {{1755.15, 1, 1, month, 1, 0, 0, 0, 0}, 1880, 155.2},
        // class III relief: T just at 2270:
        //   W 30781.99, V 5540.7582 -> 5508, Z 23057.99, T 2270
        {{2565.15, 3, 1, month, 1, 0, 0, 0, 0}, 2270, 0},
        // class III relief: T = 3760, below 3784:
        //   W 39583.99, V 7125.1182 -> 7074, Z 30293.99, T 3760
        {{3298.65, 3, 1, month, 1, 0, 0, 0, 0}, 3760, 310.41},
        // a day: 360 x (0.01 + wage):
        //   W 54055.99, V 3915 -> 3888, Z 48059.99, T 10473
        {{150, 1, 1, day, 1, 0, 0, 0, 0}, 10473, 29.09},
        // 5 days: one day cut to the pfennig, times 5:
        //   W 54055.99, V 3915 -> 3888, Z 48059.99, T 10473
        {{750, 1, 1, day, 5, 0, 0, 0, 0}, 10473, 5 * 29.09},
        // 5 days of 100: one day is 5298 x 0.0027777778 = 14.7166667844 -> 14.71, times 5;
        // cut after multiplying it would be 73.58:
        //   W 36019.99, V 4151.8016 -> 4104, Z 29807.99, T 5298
        {{500, 1, 1, day, 5, 0, 0, 0, 0}, 5298, 5 * 14.71},
        // 3 weeks of 682: one week is 7 x 5024 x 0.0027777778 = 97.6888896704 -> 97.68, times 3
        // (293.06 if cut after multiplying):
        //   W 35101.99, V 4298.6816 -> 4266, Z 28727.99, T 5024
        {{2046, 1, 1, week, 3, 0, 0, 0, 0}, 5024, 3 * 97.68},
        // day count 0: the yearly wage of one day, times 0:
        //   W 54055.99, V 3915 -> 3888, Z 48059.99, T 10473
        {{150, 1, 1, day, 0, 0, 0, 0, 0}, 10473, 0},
        // a week: 360 x (0.01 + wage) / 7:
        //   W 51463.99, V 3915 -> 3888, Z 45467.99, T 9677
        {{1000, 1, 1, week, 1, 0, 0, 0, 0}, 9677, 188.16},
        // T / 360 is a whole 33.20: the day share 0.0027777778 lies above 1/360:
        //   W 58699.99, V 3915 -> 3888, Z 52703.99, T 11952
        {{163, 1, 1, day, 1, 0, 0, 0, 0}, 11952, 33.2},
        // 7 T / 360 is a whole 63.70:
        //   W 28135.99, V 4586.3599 -> 4536, Z 21491.99, T 3276
        {{547, 1, 1, week, 1, 0, 0, 0, 0}, 3276, 63.7},
        // 7 T x 0.0027777778 ends 0.0095 pfennig below 12640.27:
        //   W 1275697.99, V 3915 -> 3888, Z 1269701.99, T 650071
        {{24805, 1, 1, week, 1, 0, 0, 0, 0}, 650071, 12640.26},
        // a year at a step top: stays:
        //   W 48007.99, V 3915 -> 3888, Z 42011.99, T 8646
        {{48007.99, 1, 1, year, 0, 0, 0, 0, 0}, 8646, 8646},
        // 0.0003 above a step top: less than 0.00001 step, ignored:
        //   W 48007.99, V 3915 -> 3888, Z 42011.99, T 8646
        {{48007.9903, 1, 1, year, 0, 0, 0, 0, 0}, 8646, 8646},
        // 0.001 above a step top: the next step:
        //   W 48061.99, V 3915 -> 3888, Z 42065.99, T 8662
        {{48007.991, 1, 1, year, 0, 0, 0, 0, 0}, 8662, 8662},
        // Versorgungs-Freibetrag 4800, Altersentlastungsbetrag at its cap 3720:
        //   W 27487.99, F 4800, A 3720, V 4579.8799 -> 4536, Z 20843.99, T 3127
        {{3000, 1, 1, month, 1, 0, 0, 1, 1000}, 3127, 260.58},
        // age relief 2 is not 1: only the Versorgungs-Freibetrag:
        //   W 31213.99, F 4800, V 4617.1399 -> 4590, Z 24515.99, T 3987
        {{3000, 1, 1, month, 1, 0, 0, 2, 1000}, 3987, 332.25},
        // a monthly Freibetrag of 500:
        //   W 30025.99, V 4605.2599 -> 4590, Z 23327.99, T 3704
        {{3000, 1, 1, month, 1, 0, 500, 0, 0}, 3704, 308.66},
        // Altersentlastungsbetrag below its cap: 40 % of W - P = 8000:
        //   W 38827.99, F 6000, A 3200, V 3915 -> 3888, Z 32831.99, T 6086
        {{48000, 1, 1, year, 0, 0, 0, 1, 40000}, 6086, 6086},
        // Altersentlastungsbetrag at its cap; W - A lies 0.50 below a step top:
        //   W 30025.99, A 3720, V 4605.2599 -> 4590, Z 23327.99, T 3704
        {{33745.49, 1, 1, year, 0, 0, 0, 1, 0}, 3704, 3704},
        // Versorgungs-Freibetrag at its cap 6000; W - F 0.50 below a step top:
        //   W 30025.99, F 6000, V 4605.2599 -> 4590, Z 23327.99, T 3704
        {{36025.49, 1, 1, year, 0, 0, 0, 0, 20000}, 3704, 3704},
        // Versorgungs-Freibetrag below its cap: 4000:
        //   W 36019.99, F 4000, V 4151.8016 -> 4104, Z 29807.99, T 5298
        {{40000, 1, 1, year, 0, 0, 0, 0, 10000}, 5298, 5298},
        // 0.4 x 1000.03 = 400.012: the lift 0.009 makes F 400.02, W - F a step top:
        //   W 30025.99, F 400.02, V 4605.2599 -> 4590, Z 23327.99, T 3704
        {{30426.01, 1, 1, year, 0, 0, 0, 0, 1000.03}, 3704, 3704},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(describe(r.args));
        EXPECT_EQ(payroll::annual_wage_tax(r.args, false), r.yearly);
        EXPECT_EQ(payroll::period_wage_tax(r.args), r.tax);
        // The positional entry point takes the pay period as the case holds it.
        const Args& a = r.args;
        EXPECT_EQ(payroll::period_wage_tax(a.wage, a.tax_class, a.table_kind, static_cast<int>(a.pay_period),
                                           a.period_count, a.child_allowances, a.tax_free_allowance, a.age_relief,
                                           a.pension_payments),
                  r.tax);
    }
}

TEST(LawWageTax, TheFlagLeavesTheAgeAllowancesInTheWage) {
    // 3000 a month, Versorgungsbezüge 1000, age relief: with the flag F and A are worked out
    // but not subtracted, so W = 12 x 3000.01 = 36000.12 -> 36019.99; V = 4151.8016 -> 4104;
    // Z = 36019.99 - 2000 - 108 - 4104 = 29807.99; T = 5298. Without it, 3127 (above).
    EXPECT_EQ(payroll::annual_wage_tax({3000, 1, 1, month, 1, 0, 0, 1, 1000}, true), 5298);
    // 1500 a month, age relief, Versorgungsbezüge 500: with F = 2400 and A = 3720 off,
    // W = 18000.12 - 6120 -> 11881.99, V = 2138.7582 -> 2106, Z = 7667.99, T0 = 379, below
    // 1892; the relief takes T1 without them, 1365 (as 1500 without allowances above):
    // 2.5 x (1365 - 1135) = 575 is above 379, which stays: 379 / 12 = 31.5833 -> 31.58.
    EXPECT_EQ(payroll::annual_wage_tax({1500, 1, 1, month, 1, 0, 0, 1, 500}, false), 379);
    EXPECT_EQ(payroll::annual_wage_tax({1500, 1, 1, month, 1, 0, 0, 1, 500}, true), 1365);
    EXPECT_EQ(payroll::period_wage_tax({1500, 1, 1, month, 1, 0, 0, 1, 500}), 31.58);
}

}  // namespace
