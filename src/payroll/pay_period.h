#pragma once
// The pay periods and the 1995 amounts that depend on them, as one table.
#include <array>

namespace payroll {

// The case's pay_period_table as a type: 1 Monat, 2 Tag, 3 Woche, 4 Jahr; anything else
// is no pay period (no wage tax, surcharge or insurance).
enum class PayPeriod { none = 0, month = 1, day = 2, week = 3, year = 4 };

// Only the exact values 1 to 4 name a period: 2.5 or 7 are none, as they always were.
constexpr PayPeriod pay_period_of(double pay_period_table) {
    if (pay_period_table == 1) return PayPeriod::month;
    if (pay_period_table == 2) return PayPeriod::day;
    if (pay_period_table == 3) return PayPeriod::week;
    if (pay_period_table == 4) return PayPeriod::year;
    return PayPeriod::none;
}

struct PayPeriodRules {
    // Day and week amounts count once for each of the case's period_count days or weeks.
    bool per_day_or_week;
    // Days in one period, for turning day and week wages into yearly ones and back.
    double days;
    // Beitragsbemessungsgrenze of health and care insurance.
    double health_ceiling;
    // Beitragsbemessungsgrenze of pension and unemployment insurance.
    double pension_ceiling;
    // Freigrenze of the Solidaritätszuschlag, tax classes other than III.
    double surcharge_limit;
    // Freigrenze of the Solidaritätszuschlag, tax class III.
    double surcharge_limit_class_iii;
    // Kirchensteuer: the tax base's reduction per Kinderfreibetrag.
    double church_child_reduction;
};

// Indexed by PayPeriod; none has no ceilings, limits or reductions.
inline constexpr std::array<PayPeriodRules, 5> kPayPeriodRules = {{
    /* none  */ {false, 0, 0, 0, 0, 0, 0},
    /* month */ {false, 0, 5850, 7800, 111, 222, 25},
    /* day   */ {true, 1, 195, 260, 3.70, 7.40, 0.83},
    /* week  */ {true, 7, 1365, 1820, 25.90, 51.80, 5.83},
    /* year  */ {false, 0, 70200, 93600, 1332, 2664, 300},
}};

// The 1995 amounts of a pay period, DM of one day, week, month or year.
constexpr const PayPeriodRules& rules_of(PayPeriod p) { return kPayPeriodRules[static_cast<int>(p)]; }

// Yearly amounts of the wage tax, the same whatever the pay period.
// Versorgungs-Freibetrag: 40 % of the yearly pension payments, at most this.
inline constexpr double kPensionAllowanceCap = 6000;
// Altersentlastungsbetrag: 40 % of the yearly wage without pensions, at most this.
inline constexpr double kAgeReliefCap = 3720;
// A month and a day as shares of the year; the day is this decimal, not exactly 1/360.
inline constexpr double kMonthsPerYear = 12;
inline constexpr double kDaysPerYear = 360;
inline constexpr double kDayShareOfYear = 0.0027777778;

}  // namespace payroll
