#pragma once
// The 1995 law as figures, in one place: every amount, rate, limit and step the payroll
// calculation uses, with its unit and its source. Amounts are DM, rates plain factors.
//
// Sources are the 1995 texts: EStG 1995, SolZG 1995, SGB V, SGB VI, SGB XI, AFG and the
// Rechengrößen of 1995. "not checked" means the paragraph is named from the law as we know
// it but was not compared with a copy of the 1995 text; the figure itself is the one the
// 1995 program used. "the program's own" marks the 1995
// program's decimal factors and bounds: they are kept exactly as written (0.0750000001 is
// not 0.075), because they decide pfennigs.
//
// The figures of a month, a week or a day follow from the yearly ones the way the law
// derives them (the year has 360 days, a month 30, a week 7); they are derived here at
// compile time and checked against the figures the law writes.

namespace payroll::law {

// ---- The calendar of the wage tax and the insurances --------------------------------

// § 39b Abs. 2 EStG, § 223 Abs. 2 SGB V: a month's wage counts 12 times, a day's 360
// times, a week's 360/7 times (not checked).
inline constexpr double kMonthsPerYear = 12;
inline constexpr double kDaysPerYear = 360;
inline constexpr double kDaysPerWeek = 7;
inline constexpr double kDaysPerMonth = 30;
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
inline constexpr double kDayShareOfYear = 0.0027777778;

// DM added to the wage of a month, day or week before it is made yearly: the program's
// own (the wage tax tables' rows end a pfennig lower for it).
inline constexpr double kPeriodWageLift = 0.01;

// ---- Einkommensteuertarif, § 32a EStG 1995 -------------------------------------------
// Checked: the tariff below gives the taxes of the Splittingtabelle of Anlage 3 EStG 1990
// (zu § 32a Abs. 5), rows 1 to 50 (0 to 16631 DM); that the 1990 tariff held unchanged in
// 1995, and the paragraphs' numbering, are not checked.

// § 32a Abs. 2: the taxable income is cut down to a multiple of this step, DM.
inline constexpr double kTariffStep = 54;

// § 32a Abs. 1: the zones' bounds, DM of yearly taxable income. 0 up to 5616; 5617 to
// 8153 the lower proportional zone; 8154 to 120041 the progressive zone; from 120042 the
// upper proportional zone.
inline constexpr double kZeroZoneTo = 5616;        // Grundfreibetrag
inline constexpr double kLowerZoneFrom = 5617;
inline constexpr double kLowerZoneTo = 8153;
inline constexpr double kProgressiveZoneFrom = 8154;
inline constexpr double kUpperZoneFrom = 120042;
static_assert(kLowerZoneFrom == kZeroZoneTo + 1);
static_assert(kProgressiveZoneFrom == kLowerZoneTo + 1);

// § 32a Abs. 1 Nr. 2: 0.19 x - 1067.
inline constexpr double kLowerZoneRate = 0.19;
inline constexpr double kLowerZoneDeduction = 1067;
// § 32a Abs. 1 Nr. 3: (151.94 y + 1900) y + 472, y a ten-thousandth of the income over
// 8100 DM.
inline constexpr double kProgressiveBase = 8100;
inline constexpr double kProgressiveScale = 10000;
inline constexpr double kProgressiveQuadratic = 151.94;
inline constexpr double kProgressiveLinear = 1900;
inline constexpr double kProgressiveConstant = 472;
// § 32a Abs. 2: products are taken with three decimals, the further ones dropped.
inline constexpr double kProgressiveDecimals = 1000;
// § 32a Abs. 1 Nr. 4: 0.53 x - 22842.
inline constexpr double kUpperZoneRate = 0.53;
inline constexpr double kUpperZoneDeduction = 22842;
// § 32a Abs. 5: Splittingverfahren, the tax on half the income, doubled.
inline constexpr double kSplittingFactor = 2;

// ---- Lohnsteuer, EStG 1995 ----------------------------------------------------------

// § 19 Abs. 2: Versorgungs-Freibetrag, 40 % of the pension payments, at most 6000 DM a
// year (not checked).
inline constexpr double kPensionAllowanceRate = 0.4;
inline constexpr double kPensionAllowanceCap = 6000;
// § 24a: Altersentlastungsbetrag, 40 % of the wage without the pension payments, at
// most 3720 DM a year (not checked).
inline constexpr double kAgeReliefRate = 0.4;
inline constexpr double kAgeReliefCap = 3720;
// DM added to 40 % of an amount before the pfennig cut: the program's own.
inline constexpr double kFortyPercentLift = 0.009;

// § 38c EStG: the yearly wage tax table's steps of 54 DM, the yearly wage raised to the
// top of its step, 55.99 + 54 k DM (not checked).
inline constexpr double kWageStepTop = 55.99;
inline constexpr double kWageStep = 54;
static_assert(kWageStep == kTariffStep);
// The step quotient is cut to five decimals first: the program's own.
inline constexpr double kWageStepDecimals = 100000;

// § 9a Satz 1 Nr. 1: Arbeitnehmer-Pauschbetrag, DM a year; none in class VI (not checked).
inline constexpr double kArbeitnehmerPauschbetrag = 2000;
// § 10c Abs. 1 and 4: Sonderausgaben-Pauschbetrag, DM a year, doubled for married
// couples (class III); none in classes V and VI (not checked).
inline constexpr double kSonderausgabenPauschbetrag = 108;
inline constexpr double kSonderausgabenPauschbetragClassIII = 216;
static_assert(kSonderausgabenPauschbetragClassIII == 2 * kSonderausgabenPauschbetrag);

// § 10c Abs. 2 with § 10 Abs. 3: Vorsorgepauschale of the general table, DM a year
// (not checked). 18 % of the wage, within the Vorwegabzug (6000 DM less 16 % of the
// wage), the Grundhöchstbetrag 2610 DM and half of the rest up to 1305 DM; married
// couples (class III) twice these amounts.
inline constexpr double kVorsorgeRate = 0.18;
inline constexpr double kVorwegabzug = 6000;
inline constexpr double kVorwegabzugClassIII = 12000;
inline constexpr double kVorwegabzugReduction = 0.16;
inline constexpr double kGrundhoechstbetrag = 2610;
inline constexpr double kGrundhoechstbetragClassIII = 5220;
inline constexpr double kRestDivisor = 2;  // half of the rest
inline constexpr double kHalfRestCap = 1305;
inline constexpr double kHalfRestCapClassIII = 2610;
static_assert(kVorwegabzugClassIII == 2 * kVorwegabzug);
static_assert(kGrundhoechstbetragClassIII == 2 * kGrundhoechstbetrag);
static_assert(kHalfRestCapClassIII == 2 * kHalfRestCap);
// § 10c Abs. 3: Vorsorgepauschale of the special table, twice the smaller of 9 % of the
// wage and 1000 DM (class III: 2000 DM), a year (not checked).
inline constexpr double kBesondereRate = 0.09;
inline constexpr double kBesondereCap = 1000;
inline constexpr double kBesondereCapClassIII = 2000;
inline constexpr double kBesondereFactor = 2;
static_assert(kBesondereCapClassIII == 2 * kBesondereCap);
// § 10c Abs. 2: the Vorsorgepauschale is cut down to a multiple of 54 DM (not checked).
inline constexpr double kVorsorgeStep = 54;

// § 32 Abs. 7: Haushaltsfreibetrag in class II, DM a year (not checked).
inline constexpr double kHaushaltsfreibetrag = 5616;
// § 32 Abs. 6: Kinderfreibetrag per child allowance on the tax card, DM a year; class IV
// half of it (not checked).
inline constexpr double kKinderfreibetrag = 4104;
inline constexpr double kKinderfreibetragClassIV = 2052;
static_assert(kKinderfreibetragClassIV * 2 == kKinderfreibetrag);
// DM taken off the taxable income in class VI: the program's own (with it the taxable
// income of every class ends 0.01 DM below a multiple of 54).
inline constexpr double kClassVIDeduction = 2;

// § 39b Abs. 2 EStG: classes V and VI, DM a year (not checked). The tax is the
// difference of the tax on 2.5 and on 1.5 times the taxable income (the tariff halves and
// doubles them, so 1.25 and 0.75 times), at least 19 %; the income over 60048 DM bears
// 53 %.
inline constexpr double kClassVviCap = 60048;
inline constexpr double kClassVviTopRate = 0.53;
inline constexpr double kClassVviUpperFactor = 2.5;
inline constexpr double kClassVviLowerFactor = 1.5;
inline constexpr double kClassVviMinimumRate = 0.19;
inline constexpr double kClassVviStep = 54;

// The relief of low yearly wage taxes (general and special table only), DM a year: a tax
// below the upper limit is at most 2.5 times its excess over the lower limit; class III
// has twice the limits. § 32d EStG 1995 (not checked).
inline constexpr double kReliefLower = 1135;
inline constexpr double kReliefUpper = 1892;
inline constexpr double kReliefLowerClassIII = 2270;
inline constexpr double kReliefUpperClassIII = 3784;
inline constexpr double kReliefFactor = 2.5;
static_assert(kReliefLowerClassIII == 2 * kReliefLower);
static_assert(kReliefUpperClassIII == 2 * kReliefUpper);

// ---- Solidaritätszuschlag, SolZG 1995 (not checked) ---------------------------------

// § 4 Satz 1: 7.5 % of the tax; this decimal is the program's own, not 0.075.
inline constexpr double kSurchargeRate = 0.0750000001;
// § 4 Satz 2: at most 20 % of the tax over the Freigrenze.
inline constexpr double kSurchargePhaseInRate = 0.2;
// § 3 Abs. 3: Freigrenze, DM of yearly tax; class III (Splitting) twice it.
inline constexpr double kSurchargeLimitYear = 1332;
inline constexpr double kSurchargeLimitYearClassIII = 2664;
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
// half of it); the Länder's Kirchensteuer laws (not checked). Of a month, a week, a day:
inline constexpr double kChurchChildReductionYear = 300;
inline constexpr double kChurchChildReductionMonth = share_of_days(kChurchChildReductionYear, kDaysPerMonth);
inline constexpr double kChurchChildReductionWeek = share_of_days(kChurchChildReductionYear, kDaysPerWeek);
inline constexpr double kChurchChildReductionDay = share_of_days(kChurchChildReductionYear, 1);
static_assert(kChurchChildReductionMonth == 25);
static_assert(kChurchChildReductionWeek == 5.83);
static_assert(kChurchChildReductionDay == 0.83);
inline constexpr double kChurchChildReductionClassIVDivisor = 2;
// A percent rate times this: the program's own decimal, not 0.01.
inline constexpr double kChurchTaxPercent = 0.0100000001;

// ---- Social insurance ---------------------------------------------------------------

// Beitragsbemessungsgrenze of the pension insurance (§ 159 SGB VI), also that of the
// unemployment insurance (§ 175 AFG): DM a year, West, 1995 (not checked).
inline constexpr double kPensionCeilingYear = 93600;
// Beitragsbemessungsgrenze of the health insurance, 75 % of the pension one (§ 223
// Abs. 3 with § 6 Abs. 1 Nr. 1 SGB V), also that of the care insurance (§ 55 Abs. 2
// SGB XI): DM a year, 1995 (not checked).
inline constexpr double kHealthCeilingYear = 70200;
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
// 1995 rate, not checked).
inline constexpr double kPensionShare = 0.093;
// Employee's share of the unemployment insurance: half of 6.5 % (§ 174 AFG; 1995 rate,
// not checked).
inline constexpr double kUnemploymentShare = 0.0325;
// Health and care: the employee bears half of the fund's and of the care rate (§ 249
// Abs. 1 SGB V, § 58 Abs. 1 SGB XI; not checked); the rates are settings.
inline constexpr double kEmployeeHalf = 2;
// A percent rate of health or care insurance times this: the program's own, not 0.01.
inline constexpr double kInsurancePercent = 0.0100000001;

// ---- Arbeitskammer ------------------------------------------------------------------

// The rate, threshold and maximum are settings (the Arbeitskammer law leaves them to the
// chamber's statute). A percent rate times this, and the pfennigs times the second: the
// program's own decimals; the amount is stored a trifle above the pfennig.
inline constexpr double kChamberPercent = 0.0100000001;
inline constexpr double kChamberPfennig = 0.010000000001;

// ---- Direktversicherung, § 40b EStG (not checked) -----------------------------------

// § 40b Abs. 1: the flat wage tax on the contribution, 15 %.
inline constexpr double kFlatWageTaxRate = 0.15;
// § 40b Abs. 2: the highest contribution the comparison accepts, DM, whatever the pay
// period.
inline constexpr double kDirektversicherungCap = 4200;

// ---- The net-to-gross search: the program's own -------------------------------------

// The first trial is the wanted net times 3 (and 4 in classes V and VI), halved; the
// step is half the trial and halves after every move.
inline constexpr double kSearchSeedFactor = 3;
inline constexpr double kSearchSeedFactorClassVvi = 4;
inline constexpr double kSearchHalving = 2;
// Net wages match when equal cut down to tenths of a pfennig.
inline constexpr double kSearchMatchDecimals = 1000;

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

}  // namespace payroll::law
