#pragma once
// The pay periods and the 1995 amounts that depend on them (from law.h), as one table.
#include <array>

#include "law.h"
#include "types.h"

namespace payroll {

// The case's pay_period_table as a type (anything but 1 to 4 is no pay period).
using brixo95::PayPeriod;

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
    /* month */
    {false, 0, law::kHealthCeilingMonth, law::kPensionCeilingMonth, law::kSurchargeLimitMonth,
     law::kSurchargeLimitMonthClassIII, law::kChurchChildReductionMonth},
    /* day   */
    {true, 1, law::kHealthCeilingDay, law::kPensionCeilingDay, law::kSurchargeLimitDay,
     law::kSurchargeLimitDayClassIII, law::kChurchChildReductionDay},
    /* week  */
    {true, law::kDaysPerWeek, law::kHealthCeilingWeek, law::kPensionCeilingWeek, law::kSurchargeLimitWeek,
     law::kSurchargeLimitWeekClassIII, law::kChurchChildReductionWeek},
    /* year  */
    {false, 0, law::kHealthCeilingYear, law::kPensionCeilingYear, law::kSurchargeLimitYear,
     law::kSurchargeLimitYearClassIII, law::kChurchChildReductionYear},
}};

// The 1995 amounts of a pay period, DM of one day, week, month or year.
constexpr const PayPeriodRules& rules_of(PayPeriod p) { return kPayPeriodRules[static_cast<int>(p)]; }

}  // namespace payroll
