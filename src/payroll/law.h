#pragma once
// The 1995 law as figures, in one place: every amount, rate, limit and step the payroll
// calculation uses. Amounts are DM, rates plain factors. Each figure the law writes is
// written once, with its unit, period, source and whether it was checked, in the table of
// law_table.h; the constants below take them from there by name, so they keep their exact
// bits (0.0750000001 is not 0.075, because such decimals decide pfennigs).
//
// The figures of a month, a week or a day follow from the yearly ones the way the law
// derives them (the year has 360 days, a month 30, a week 7); they are derived here at
// compile time, checked against the figures the law writes, and listed with the others
// in kLawTable.
#include <array>
#include <string_view>

#include "law_table.h"

namespace payroll::law {

// ---- The calendar of the wage tax and the insurances --------------------------------

// § 39b Abs. 2 EStG, § 223 Abs. 2 SGB V: a month's wage counts 12 times, a day's 360
// times, a week's 360/7 times.
inline constexpr double kMonthsPerYear = written("months_per_year");
inline constexpr double kDaysPerYear = written("days_per_year");
inline constexpr double kDaysPerWeek = written("days_per_week");
inline constexpr double kDaysPerMonth = written("days_per_month");
static_assert(kDaysPerYear / kMonthsPerYear == kDaysPerMonth);

// A whole-pfennig amount of DM (the law's amounts have no fractions of a pfennig).
constexpr long long pfennigs(double dm) { return static_cast<long long>(dm * 100 + 0.5); }

// The whole pfennigs of a yearly amount falling on `days` of the 360-day year (fractions
// of a pfennig are dropped).
constexpr long long share_pfennigs(double yearly, double days) {
    return pfennigs(yearly) * static_cast<long long>(days) / static_cast<long long>(kDaysPerYear);
}
// The same in DM.
constexpr double share_of_days(double yearly, double days) {
    return static_cast<double>(share_pfennigs(yearly, days)) / 100;
}

// The share of one day in a year when the yearly tax goes back to a day or a week: the
// program's own decimal, not exactly 1/360.
inline constexpr double kDayShareOfYear = written("day_share_of_year");

// DM added to the wage of a month, day or week before it is made yearly: the program's
// own (the wage tax tables' rows end a pfennig lower for it).
inline constexpr double kPeriodWageLift = written("period_wage_lift");

// ---- Einkommensteuertarif, § 32a EStG 1995 -------------------------------------------

// § 32a Abs. 2: the taxable income is cut down to a multiple of this step, DM.
inline constexpr double kTariffStep = written("tariff_step");

// § 32a Abs. 1: the zones' bounds, DM of yearly taxable income. 0 up to 5616; 5617 to
// 8153 the lower proportional zone; 8154 to 120041 the progressive zone; from 120042 the
// upper proportional zone.
inline constexpr double kZeroZoneTo = written("zero_zone_to");        // Grundfreibetrag
inline constexpr double kLowerZoneFrom = written("lower_zone_from");
inline constexpr double kLowerZoneTo = written("lower_zone_to");
inline constexpr double kProgressiveZoneFrom = written("progressive_zone_from");
inline constexpr double kUpperZoneFrom = written("upper_zone_from");
static_assert(kLowerZoneFrom == kZeroZoneTo + 1);
static_assert(kProgressiveZoneFrom == kLowerZoneTo + 1);

// § 32a Abs. 1 Nr. 2: 0.19 x - 1067.
inline constexpr double kLowerZoneRate = written("lower_zone_rate");
inline constexpr double kLowerZoneDeduction = written("lower_zone_deduction");
// § 32a Abs. 1 Nr. 3: (151.94 y + 1900) y + 472, y a ten-thousandth of the income over
// 8100 DM.
inline constexpr double kProgressiveBase = written("progressive_base");
inline constexpr double kProgressiveScale = written("progressive_scale");
inline constexpr double kProgressiveQuadratic = written("progressive_quadratic");
inline constexpr double kProgressiveLinear = written("progressive_linear");
inline constexpr double kProgressiveConstant = written("progressive_constant");
// § 32a Abs. 2: products are taken with three decimals, the further ones dropped.
inline constexpr double kProgressiveDecimals = written("progressive_decimals");
// § 32a Abs. 1 Nr. 4: 0.53 x - 22842.
inline constexpr double kUpperZoneRate = written("upper_zone_rate");
inline constexpr double kUpperZoneDeduction = written("upper_zone_deduction");
// § 32a Abs. 5: Splittingverfahren, the tax on half the income, doubled.
inline constexpr double kSplittingFactor = written("splitting_factor");

// ---- Lohnsteuer, EStG 1995 ----------------------------------------------------------

// § 19 Abs. 2: Versorgungs-Freibetrag, 40 % of the pension payments, at most 6000 DM a
// year.
inline constexpr double kPensionAllowanceRate = written("pension_allowance_rate");
inline constexpr double kPensionAllowanceCap = written("pension_allowance_cap");
// § 24a: Altersentlastungsbetrag, 40 % of the wage without the pension payments, at
// most 3720 DM a year.
inline constexpr double kAgeReliefRate = written("age_relief_rate");
inline constexpr double kAgeReliefCap = written("age_relief_cap");
// DM added to 40 % of an amount before the pfennig cut: the program's own.
inline constexpr double kFortyPercentLift = written("forty_percent_lift");

// § 38c EStG: the yearly wage tax table's steps of 54 DM, the yearly wage raised to the
// top of its step, 55.99 + 54 k DM.
inline constexpr double kWageStepTop = written("wage_step_top");
inline constexpr double kWageStep = written("wage_step");
static_assert(kWageStep == kTariffStep);
// The step quotient is cut to five decimals first: the program's own.
inline constexpr double kWageStepDecimals = written("wage_step_decimals");

// § 9a Satz 1 Nr. 1: Arbeitnehmer-Pauschbetrag, DM a year; none in class VI.
inline constexpr double kArbeitnehmerPauschbetrag = written("arbeitnehmer_pauschbetrag");
// § 10c Abs. 1 and 4: Sonderausgaben-Pauschbetrag, DM a year, doubled for married
// couples (class III); none in classes V and VI.
inline constexpr double kSonderausgabenPauschbetrag = written("sonderausgaben_pauschbetrag");
inline constexpr double kSonderausgabenPauschbetragClassIII = written("sonderausgaben_pauschbetrag_class_iii");
static_assert(kSonderausgabenPauschbetragClassIII == 2 * kSonderausgabenPauschbetrag);

// § 10c Abs. 2 with § 10 Abs. 3: Vorsorgepauschale of the general table, DM a year:
// 18 % of the wage, within the Vorwegabzug (6000 DM less 16 % of the wage), the
// Grundhöchstbetrag 2610 DM and half of the rest up to 1305 DM; married
// couples (class III) twice these amounts.
inline constexpr double kVorsorgeRate = written("vorsorge_rate");
inline constexpr double kVorwegabzug = written("vorwegabzug");
inline constexpr double kVorwegabzugClassIII = written("vorwegabzug_class_iii");
inline constexpr double kVorwegabzugReduction = written("vorwegabzug_reduction");
inline constexpr double kGrundhoechstbetrag = written("grundhoechstbetrag");
inline constexpr double kGrundhoechstbetragClassIII = written("grundhoechstbetrag_class_iii");
inline constexpr double kRestDivisor = written("rest_divisor");  // half of the rest
inline constexpr double kHalfRestCap = written("half_rest_cap");
inline constexpr double kHalfRestCapClassIII = written("half_rest_cap_class_iii");
static_assert(kVorwegabzugClassIII == 2 * kVorwegabzug);
static_assert(kGrundhoechstbetragClassIII == 2 * kGrundhoechstbetrag);
static_assert(kHalfRestCapClassIII == 2 * kHalfRestCap);
// § 10c Abs. 3: Vorsorgepauschale of the special table, twice the smaller of 9 % of the
// wage and 1000 DM (class III: 2000 DM), a year.
inline constexpr double kBesondereRate = written("besondere_rate");
inline constexpr double kBesondereCap = written("besondere_cap");
inline constexpr double kBesondereCapClassIII = written("besondere_cap_class_iii");
inline constexpr double kBesondereFactor = written("besondere_factor");
static_assert(kBesondereCapClassIII == 2 * kBesondereCap);
// § 10c Abs. 2: the Vorsorgepauschale is cut down to a multiple of 54 DM.
inline constexpr double kVorsorgeStep = written("vorsorge_step");

// § 32 Abs. 7: Haushaltsfreibetrag in class II, DM a year.
inline constexpr double kHaushaltsfreibetrag = written("haushaltsfreibetrag");
// § 32 Abs. 6: Kinderfreibetrag per child allowance on the tax card, DM a year; class IV
// half of it.
inline constexpr double kKinderfreibetrag = written("kinderfreibetrag");
inline constexpr double kKinderfreibetragClassIV = written("kinderfreibetrag_class_iv");
static_assert(kKinderfreibetragClassIV * 2 == kKinderfreibetrag);
// DM taken off the taxable income in class VI: the program's own (with it the taxable
// income of every class ends 0.01 DM below a multiple of 54).
inline constexpr double kClassVIDeduction = written("class_vi_deduction");

// § 39b Abs. 2 EStG: classes V and VI, DM a year. The tax is the
// difference of the tax on 2.5 and on 1.5 times the taxable income (the tariff halves and
// doubles them, so 1.25 and 0.75 times), at least 19 %; the income over 60048 DM bears
// 53 %.
inline constexpr double kClassVviCap = written("class_v_vi_cap");
inline constexpr double kClassVviTopRate = written("class_v_vi_top_rate");
inline constexpr double kClassVviUpperFactor = written("class_v_vi_upper_factor");
inline constexpr double kClassVviLowerFactor = written("class_v_vi_lower_factor");
inline constexpr double kClassVviMinimumRate = written("class_v_vi_minimum_rate");
inline constexpr double kClassVviStep = written("class_v_vi_step");

// The relief of low yearly wage taxes (general and special table only), DM a year: a tax
// below the upper limit is at most 2.5 times its excess over the lower limit; class III
// has twice the limits. § 32d EStG 1995.
inline constexpr double kReliefLower = written("relief_lower");
inline constexpr double kReliefUpper = written("relief_upper");
inline constexpr double kReliefLowerClassIII = written("relief_lower_class_iii");
inline constexpr double kReliefUpperClassIII = written("relief_upper_class_iii");
inline constexpr double kReliefFactor = written("relief_factor");
static_assert(kReliefLowerClassIII == 2 * kReliefLower);
static_assert(kReliefUpperClassIII == 2 * kReliefUpper);

// ---- Solidaritätszuschlag, SolZG 1995 -----------------------------------------------

// § 4 Satz 1: 7.5 % of the tax; this decimal is the program's own, not 0.075.
inline constexpr double kSurchargeRate = written("surcharge_rate");
// § 4 Satz 2: at most 20 % of the tax over the Freigrenze.
inline constexpr double kSurchargePhaseInRate = written("surcharge_phase_in_rate");
// § 3 Abs. 3: Freigrenze, DM of yearly tax; class III (Splitting) twice it.
inline constexpr double kSurchargeLimitYear = written("surcharge_limit_year");
inline constexpr double kSurchargeLimitYearClassIII = written("surcharge_limit_year_class_iii");
static_assert(kSurchargeLimitYearClassIII == 2 * kSurchargeLimitYear);
// § 3 Abs. 4: the Freigrenze of a month, a week and a day.
inline constexpr double kSurchargeLimitMonth = share_of_days(kSurchargeLimitYear, kDaysPerMonth);
inline constexpr double kSurchargeLimitWeek = share_of_days(kSurchargeLimitYear, kDaysPerWeek);
inline constexpr double kSurchargeLimitDay = share_of_days(kSurchargeLimitYear, 1);
inline constexpr double kSurchargeLimitMonthClassIII = share_of_days(kSurchargeLimitYearClassIII, kDaysPerMonth);
inline constexpr double kSurchargeLimitWeekClassIII = share_of_days(kSurchargeLimitYearClassIII, kDaysPerWeek);
inline constexpr double kSurchargeLimitDayClassIII = share_of_days(kSurchargeLimitYearClassIII, 1);
static_assert(kSurchargeLimitMonth == 111 && kSurchargeLimitMonthClassIII == 222);
static_assert(kSurchargeLimitWeek == 25.90 && kSurchargeLimitWeekClassIII == 51.80);
static_assert(kSurchargeLimitDay == 3.70 && kSurchargeLimitDayClassIII == 7.40);

// ---- Kirchensteuer ------------------------------------------------------------------

// The church tax base is the wage tax less 300 DM a year per child allowance (class IV
// half of it); the Länder's Kirchensteuer laws. Of a month, a week, a day:
inline constexpr double kChurchChildReductionYear = written("church_child_reduction_year");
inline constexpr double kChurchChildReductionMonth = share_of_days(kChurchChildReductionYear, kDaysPerMonth);
inline constexpr double kChurchChildReductionWeek = share_of_days(kChurchChildReductionYear, kDaysPerWeek);
inline constexpr double kChurchChildReductionDay = share_of_days(kChurchChildReductionYear, 1);
static_assert(kChurchChildReductionMonth == 25);
static_assert(kChurchChildReductionWeek == 5.83);
static_assert(kChurchChildReductionDay == 0.83);
inline constexpr double kChurchChildReductionClassIVDivisor = written("church_child_reduction_class_iv_divisor");
// A percent rate times this: the program's own decimal, not 0.01.
inline constexpr double kChurchTaxPercent = written("church_tax_percent");

// ---- Social insurance ---------------------------------------------------------------

// Beitragsbemessungsgrenze of the pension insurance (§ 159 SGB VI), also that of the
// unemployment insurance (§ 175 AFG): DM a year, West, 1995.
inline constexpr double kPensionCeilingYear = written("pension_ceiling_year");
// Beitragsbemessungsgrenze of the health insurance, 75 % of the pension one (§ 223
// Abs. 3 with § 6 Abs. 1 Nr. 1 SGB V), also that of the care insurance (§ 55 Abs. 2
// SGB XI): DM a year, 1995.
inline constexpr double kHealthCeilingYear = written("health_ceiling_year");
static_assert(kHealthCeilingYear == kPensionCeilingYear * 3 / 4);
// The ceilings of a month, a week and a day.
inline constexpr double kPensionCeilingMonth = share_of_days(kPensionCeilingYear, kDaysPerMonth);
inline constexpr double kPensionCeilingWeek = share_of_days(kPensionCeilingYear, kDaysPerWeek);
inline constexpr double kPensionCeilingDay = share_of_days(kPensionCeilingYear, 1);
inline constexpr double kHealthCeilingMonth = share_of_days(kHealthCeilingYear, kDaysPerMonth);
inline constexpr double kHealthCeilingWeek = share_of_days(kHealthCeilingYear, kDaysPerWeek);
inline constexpr double kHealthCeilingDay = share_of_days(kHealthCeilingYear, 1);
static_assert(kPensionCeilingMonth == 7800 && kHealthCeilingMonth == 5850);
static_assert(kPensionCeilingWeek == 1820 && kHealthCeilingWeek == 1365);
static_assert(kPensionCeilingDay == 260 && kHealthCeilingDay == 195);

// Employee's share of the pension insurance: half of 18.6 % (§ 158 SGB VI, § 168 SGB VI;
// 1995 rate).
inline constexpr double kPensionShare = written("pension_share");
// Employee's share of the unemployment insurance: half of 6.5 % (§ 174 AFG; 1995 rate).
inline constexpr double kUnemploymentShare = written("unemployment_share");
// Health and care: the employee bears half of the fund's and of the care rate (§ 249
// Abs. 1 SGB V, § 58 Abs. 1 SGB XI); the rates are settings.
inline constexpr double kEmployeeHalf = written("employee_half");
// A percent rate of health or care insurance times this: the program's own, not 0.01.
inline constexpr double kInsurancePercent = written("insurance_percent");

// ---- Arbeitskammer ------------------------------------------------------------------

// The rate, threshold and maximum are settings (the Arbeitskammer law leaves them to the
// chamber's statute). A percent rate times this, and the pfennigs times the second: the
// program's own decimals; the amount is stored a trifle above the pfennig.
inline constexpr double kChamberPercent = written("chamber_percent");
inline constexpr double kChamberPfennig = written("chamber_pfennig");

// ---- Direktversicherung, § 40b EStG -------------------------------------------------

// § 40b Abs. 1: the flat wage tax on the contribution, 15 %.
inline constexpr double kFlatWageTaxRate = written("flat_wage_tax_rate");
// § 40b Abs. 2: the highest contribution the comparison accepts, DM, whatever the pay
// period.
inline constexpr double kDirektversicherungCap = written("direktversicherung_cap");

// ---- The net-to-gross search: the program's own -------------------------------------

// The first trial is the wanted net times 3 (and 4 in classes V and VI), halved; the
// step is half the trial and halves after every move.
inline constexpr double kSearchSeedFactor = written("search_seed_factor");
inline constexpr double kSearchSeedFactorClassVvi = written("search_seed_factor_class_v_vi");
inline constexpr double kSearchHalving = written("search_halving");
// Net wages match when equal cut down to tenths of a pfennig.
inline constexpr double kSearchMatchDecimals = written("search_match_decimals");

// ---- The printed tables -------------------------------------------------------------

// A wage tax table's rows end at the highest period wage of each yearly step: the upper
// bound of the step (55.99 + 54 k) over the days of the period, less the lift.
constexpr double table_offset(double days) {
    return static_cast<double>(share_pfennigs(kWageStepTop, days) - pfennigs(kPeriodWageLift)) / 100;
}
constexpr double table_step(double days) { return share_of_days(kWageStep, days); }

inline constexpr double kMonthTableOffset = table_offset(kDaysPerMonth);
inline constexpr double kMonthTableStep = table_step(kDaysPerMonth);
inline constexpr double kDayTableOffset = table_offset(1);
inline constexpr double kDayTableStep = table_step(1);
inline constexpr double kWeekTableOffset = table_offset(kDaysPerWeek);
inline constexpr double kWeekTableStep = table_step(kDaysPerWeek);
// The yearly table steps the wage itself, without the lift.
inline constexpr double kYearTableOffset = kWageStepTop;
inline constexpr double kYearTableStep = kWageStep;
static_assert(kMonthTableOffset == 4.65 && kMonthTableStep == 4.5);
static_assert(kDayTableOffset == 0.14 && kDayTableStep == 0.15);
static_assert(kWeekTableOffset == 1.07 && kWeekTableStep == 1.05);

// The income tax tables: a row per tariff step (the Splittingtabelle's rows are two steps
// of half the income wide); from 0 they start at the first taxed step.
inline constexpr double kGrundtabelleStep = kTariffStep;
inline constexpr double kSplittingtabelleStep = kSplittingFactor * kTariffStep;
inline constexpr double kGrundtabelleFirstRow = kZeroZoneTo;
inline constexpr double kSplittingtabelleFirstRow = kSplittingFactor * kZeroZoneTo;
static_assert(kSplittingtabelleStep == 108 && kSplittingtabelleFirstRow == 11232);

// ---- The table of every figure ------------------------------------------------------

// The figures derived above, with what they are derived from.
inline constexpr Figure kDerivedFigures[] = {
    {"surcharge_limit_month", kSurchargeLimitMonth, "DM", "month", "§ 3 Abs. 4 SolZG: surcharge_limit_year x 30 / 360", ""},
    {"surcharge_limit_week", kSurchargeLimitWeek, "DM", "week", "§ 3 Abs. 4 SolZG: surcharge_limit_year x 7 / 360", ""},
    {"surcharge_limit_day", kSurchargeLimitDay, "DM", "day", "§ 3 Abs. 4 SolZG: surcharge_limit_year / 360", ""},
    {"surcharge_limit_month_class_iii", kSurchargeLimitMonthClassIII, "DM", "month",
     "§ 3 Abs. 4 SolZG: surcharge_limit_year_class_iii x 30 / 360", ""},
    {"surcharge_limit_week_class_iii", kSurchargeLimitWeekClassIII, "DM", "week",
     "§ 3 Abs. 4 SolZG: surcharge_limit_year_class_iii x 7 / 360", ""},
    {"surcharge_limit_day_class_iii", kSurchargeLimitDayClassIII, "DM", "day",
     "§ 3 Abs. 4 SolZG: surcharge_limit_year_class_iii / 360", ""},
    {"church_child_reduction_month", kChurchChildReductionMonth, "DM", "month",
     "church_child_reduction_year x 30 / 360", ""},
    {"church_child_reduction_week", kChurchChildReductionWeek, "DM", "week", "church_child_reduction_year x 7 / 360",
     ""},
    {"church_child_reduction_day", kChurchChildReductionDay, "DM", "day", "church_child_reduction_year / 360", ""},
    {"pension_ceiling_month", kPensionCeilingMonth, "DM", "month", "pension_ceiling_year x 30 / 360", ""},
    {"pension_ceiling_week", kPensionCeilingWeek, "DM", "week", "pension_ceiling_year x 7 / 360", ""},
    {"pension_ceiling_day", kPensionCeilingDay, "DM", "day", "pension_ceiling_year / 360", ""},
    {"health_ceiling_month", kHealthCeilingMonth, "DM", "month", "health_ceiling_year x 30 / 360", ""},
    {"health_ceiling_week", kHealthCeilingWeek, "DM", "week", "health_ceiling_year x 7 / 360", ""},
    {"health_ceiling_day", kHealthCeilingDay, "DM", "day", "health_ceiling_year / 360", ""},
    {"month_table_offset", kMonthTableOffset, "DM", "month", "wage_step_top x 30 / 360 less period_wage_lift", ""},
    {"month_table_step", kMonthTableStep, "DM step", "month", "wage_step x 30 / 360", ""},
    {"week_table_offset", kWeekTableOffset, "DM", "week", "wage_step_top x 7 / 360 less period_wage_lift", ""},
    {"week_table_step", kWeekTableStep, "DM step", "week", "wage_step x 7 / 360", ""},
    {"day_table_offset", kDayTableOffset, "DM", "day", "wage_step_top / 360 less period_wage_lift", ""},
    {"day_table_step", kDayTableStep, "DM step", "day", "wage_step / 360", ""},
    {"year_table_offset", kYearTableOffset, "DM", "year", "wage_step_top", ""},
    {"year_table_step", kYearTableStep, "DM step", "year", "wage_step", ""},
    {"grundtabelle_step", kGrundtabelleStep, "DM step", "year", "tariff_step", ""},
    {"splittingtabelle_step", kSplittingtabelleStep, "DM step", "year", "splitting_factor x tariff_step", ""},
    {"grundtabelle_first_row", kGrundtabelleFirstRow, "DM", "year", "zero_zone_to", ""},
    {"splittingtabelle_first_row", kSplittingtabelleFirstRow, "DM", "year", "splitting_factor x zero_zone_to", ""},
};

constexpr std::size_t kFigureCount = std::size(kWrittenFigures) + std::size(kDerivedFigures);

// Every figure of the law: those it writes, then those derived from them. The proof of a
// calculation names its steps' sources by these names.
inline constexpr std::array<Figure, kFigureCount> kLawTable = [] {
    std::array<Figure, kFigureCount> all{};
    std::size_t n = 0;
    for (const Figure& f : kWrittenFigures) all[n++] = f;
    for (const Figure& f : kDerivedFigures) all[n++] = f;
    return all;
}();

// The figure of a name, or nullptr.
constexpr const Figure* find_figure(std::string_view name) {
    for (const Figure& f : kLawTable)
        if (f.name == name) return &f;
    return nullptr;
}

// Each name once, each figure with a unit and a source.
consteval bool table_is_whole() {
    for (std::size_t i = 0; i < kLawTable.size(); ++i) {
        if (kLawTable[i].unit.empty() || kLawTable[i].source.empty()) return false;
        for (std::size_t j = i + 1; j < kLawTable.size(); ++j)
            if (kLawTable[i].name == kLawTable[j].name) return false;
    }
    return true;
}
static_assert(table_is_whole());

}  // namespace payroll::law
