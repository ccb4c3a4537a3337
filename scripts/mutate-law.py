#!/usr/bin/env python3
"""Mutation run over the 1995 law: does every changed figure or rule make a law test fail?

The figures are mutated where they are written: the law's own in the table of
src/payroll/law_table.h (law.h takes them from there by name), the derived ones' rules in law.h.

Copies the sources into a scratch folder, builds the core (src/payroll), the table rows and
the law tests (tests/unit/law_*_test.cpp) there once, then for each mutant below changes
one line in the copy, rebuilds, runs the tests and puts the line back. A mutant is killed
when the build or a test fails. The worktree's files are never touched.

By default the static_asserts of law.h are taken out of the copy first, so that only the
tests count; --keep-static-asserts leaves them in (a mutant they catch is then "killed
(build)").

  scripts/mutate-law.py                  # every mutant
  scripts/mutate-law.py --only M12 R03   # some of them
  scripts/mutate-law.py --list           # the list, nothing built

Exit status 0 when every mutant that is not marked equivalent is killed, 1 otherwise, 2 when
the unmutated copy does not build or pass.
"""
import re
import shutil
import sys
from pathlib import Path

from mutation import arguments, copy_tree, list_mutants, rule, run, run_mutants

LAW = "src/payroll/law.h"
TABLE = "src/payroll/law_table.h"
WAGE = "src/payroll/wage_tax.cpp"
TARIFF = "src/payroll/tariff.cpp"
SURCH = "src/payroll/surcharges.cpp"
INS = "src/payroll/insurance.cpp"
CALC = "src/payroll/calculation.cpp"
SAV = "src/payroll/pension_savings.cpp"
ROUND = "src/payroll/rounding.h"
ROWS = "src/tables/table_rows.cpp"


# law.h takes each figure the law writes from the table of law_table.h by name:
# `inline constexpr double kSurchargeRate = written("surcharge_rate");`.
TABLE_NAMES = dict(re.findall(r'inline constexpr double (k\w+) = written\("(\w+)"\);',
                              (Path(__file__).resolve().parent.parent / LAW).read_text()))


def fig(name, old, new, equivalent=None):
    """A figure changed from old to new where it is written: in the table's entry, or in law.h for
    a figure of law.h's own."""
    if name in TABLE_NAMES:
        entry = TABLE_NAMES[name]
        return (TABLE, f'{{"{entry}", {old},', f'{{"{entry}", {new},', f"{name} ({entry}) {old} -> {new}", equivalent)
    return (LAW, f"inline constexpr double {name} = {old};", f"inline constexpr double {name} = {new};",
            f"{name} {old} -> {new}", equivalent)


# Figures: every one of law.h; a few in two directions where one of them is equivalent.
FIGURES = [
    fig("kMonthsPerYear", "12", "13"),
    fig("kDaysPerYear", "360", "365"),
    fig("kDaysPerWeek", "7", "6"),
    fig("kDaysPerMonth", "30", "31"),
    fig("kDayShareOfYear", "0.0027777778", "0.0027777777"),
    fig("kDayShareOfYear", "0.0027777778", "0.0027777779"),
    fig("kPeriodWageLift", "0.01", "0"),
    fig("kPeriodWageLift", "0.01", "0.02"),
    fig("kTariffStep", "54", "53"),
    fig("kZeroZoneTo", "5616", "5615"),
    fig("kZeroZoneTo", "5616", "5700"),
    fig("kLowerZoneFrom", "5617", "5618",
        "the zero zone's line sets the tax to the 0 it starts with, and zone b or c override it: the "
        "line changes nothing for any bound"),
    fig("kLowerZoneTo", "8153", "8152"),
    fig("kLowerZoneTo", "8153", "8154"),
    fig("kProgressiveZoneFrom", "8154", "8153"),
    fig("kProgressiveZoneFrom", "8154", "8155",
        "between 8154 and 8155 zone c applies as well and, tested after zone b, overrides it"),
    fig("kUpperZoneFrom", "120042", "120041"),
    fig("kUpperZoneFrom", "120042", "120043"),
    fig("kLowerZoneRate", "0.19", "0.18"),
    fig("kLowerZoneDeduction", "1067", "1066"),
    fig("kProgressiveBase", "8100", "8101"),
    fig("kProgressiveScale", "10000", "10001"),
    fig("kProgressiveQuadratic", "151.94", "151.93"),
    fig("kProgressiveLinear", "1900", "1901"),
    fig("kProgressiveConstant", "472", "471"),
    fig("kProgressiveDecimals", "1000", "100"),
    fig("kProgressiveDecimals", "1000", "10000"),
    fig("kUpperZoneRate", "0.53", "0.52"),
    fig("kUpperZoneDeduction", "22842", "22841"),
    fig("kSplittingFactor", "2", "3"),
    fig("kPensionAllowanceRate", "0.4", "0.39"),
    fig("kPensionAllowanceCap", "6000", "5999"),
    fig("kAgeReliefRate", "0.4", "0.41"),
    fig("kAgeReliefCap", "3720", "3719"),
    fig("kFortyPercentLift", "0.009", "0"),
    fig("kWageStepTop", "55.99", "55.98"),
    fig("kWageStep", "54", "53"),
    fig("kWageStepDecimals", "100000", "10000"),
    fig("kWageStepDecimals", "100000", "1000000"),
    fig("kArbeitnehmerPauschbetrag", "2000", "1999"),
    fig("kArbeitnehmerPauschbetrag", "2000", "2001",
        "the taxable income is always 0.01 below a multiple of 54 and the tariff and classes V and VI "
        "take it stepped down to 54: one DM more deduction stays in the same step"),
    fig("kSonderausgabenPauschbetrag", "108", "107"),
    fig("kSonderausgabenPauschbetragClassIII", "216", "215"),
    fig("kVorsorgeRate", "0.18", "0.17"),
    fig("kVorwegabzug", "6000", "5999"),
    fig("kVorwegabzugClassIII", "12000", "11999"),
    fig("kVorwegabzugReduction", "0.16", "0.15"),
    fig("kGrundhoechstbetrag", "2610", "2609"),
    fig("kGrundhoechstbetrag", "2610", "2611"),
    fig("kGrundhoechstbetragClassIII", "5220", "5219"),
    fig("kRestDivisor", "2", "3"),
    fig("kHalfRestCap", "1305", "1304"),
    fig("kHalfRestCapClassIII", "2610", "2609"),
    fig("kBesondereRate", "0.09", "0.08"),
    fig("kBesondereRate", "0.09", "0.10"),
    fig("kBesondereCap", "1000", "999",
        "twice the cap, 2000 or 1998, is cut to the same 54 x 37 = 1998"),
    fig("kBesondereCap", "1000", "990"),
    fig("kBesondereCapClassIII", "2000", "2100"),
    fig("kBesondereFactor", "2", "1"),
    fig("kVorsorgeStep", "54", "53"),
    fig("kHaushaltsfreibetrag", "5616", "5615"),
    fig("kKinderfreibetrag", "4104", "4103"),
    fig("kKinderfreibetragClassIV", "2052", "2051"),
    fig("kClassVIDeduction", "2", "1"),
    fig("kClassVviCap", "60048", "60047"),
    fig("kClassVviTopRate", "0.53", "0.52"),
    fig("kClassVviUpperFactor", "2.5", "2.4"),
    fig("kClassVviLowerFactor", "1.5", "1.4"),
    fig("kClassVviMinimumRate", "0.19", "0.18"),
    fig("kClassVviStep", "54", "53"),
    fig("kReliefLower", "1135", "1134"),
    fig("kReliefUpper", "1892", "1891",
        "no yearly tax lies between 1891 and 1892 (the Grundtabelle goes 1880, 1892), and at 1892 "
        "2.5 x (T - 1135) is above T, so the relief caps nothing there"),
    fig("kReliefUpper", "1892", "1880"),
    fig("kReliefLowerClassIII", "2270", "2269"),
    fig("kReliefUpperClassIII", "3784", "3783",
        "class III taxes are doubled, so even: none lies between 3783 and 3784"),
    fig("kReliefUpperClassIII", "3784", "3760"),
    fig("kReliefFactor", "2.5", "2.4"),
    fig("kSurchargeRate", "0.0750000001", "0.075"),
    fig("kSurchargePhaseInRate", "0.2", "0.19"),
    fig("kSurchargeLimitYear", "1332", "1331"),
    fig("kSurchargeLimitYearClassIII", "2664", "2663"),
    fig("kChurchChildReductionYear", "300", "299"),
    fig("kChurchChildReductionClassIVDivisor", "2", "1"),
    fig("kChurchTaxPercent", "0.0100000001", "0.01"),
    fig("kPensionCeilingYear", "93600", "93599"),
    fig("kHealthCeilingYear", "70200", "70199"),
    fig("kPensionShare", "0.093", "0.092"),
    fig("kUnemploymentShare", "0.0325", "0.0324"),
    fig("kEmployeeHalf", "2", "1"),
    fig("kInsurancePercent", "0.0100000001", "0.01"),
    fig("kChamberPercent", "0.0100000001", "0.01"),
    fig("kChamberPfennig", "0.010000000001", "0.01"),
    fig("kFlatWageTaxRate", "0.15", "0.14"),
    fig("kDirektversicherungCap", "4200", "4199"),
    fig("kSearchSeedFactor", "3", "4"),
    fig("kSearchSeedFactorClassVvi", "4", "3"),
    fig("kSearchHalving", "2", "3"),
    fig("kSearchMatchDecimals", "1000", "100"),
]

# Rules and rounding steps: one line of a formula changed.
RULES = [
    rule(WAGE, "if (rules.per_day_or_week) return period_count * pfennig_down((rules.days * t0) * kDayShareOfYear);",
         "if (rules.per_day_or_week) return pfennig_down(period_count * (rules.days * t0) * kDayShareOfYear);",
         "day and week tax cut to the pfennig after multiplying by the count"),
    rule(WAGE, "double b = w - p;", "double b = w;", "Altersentlastungsbetrag on the whole wage"),
    rule(WAGE, "w = kMonthsPerYear * ((kPeriodWageLift + in.wage) - in.tax_free_allowance);",
         "w = kMonthsPerYear * ((in.wage) - in.tax_free_allowance);", "no 0.01 lift of the monthly wage"),
    rule(WAGE, "w = kDaysPerYear * ((kPeriodWageLift + in.wage / n) - in.tax_free_allowance) / rules.days;",
         "w = kDaysPerYear * ((in.wage / n) - in.tax_free_allowance) / rules.days;",
         "no 0.01 lift of the day and week wage"),
    rule(WAGE, "if (in.age_relief == 1) {", "if (in.age_relief != 0) {", "age relief for any value but 0"),
    rule(WAGE, "if (f > w) f = w;", "",
         "Versorgungs-Freibetrag not limited to the wage",
         "F above W only when W - F would be negative; then the stepped wage is at most 1.99 and every "
         "class's taxable income is 0 either way"),
    rule(WAGE, "if (f > kPensionAllowanceCap) f = kPensionAllowanceCap;", "", "Versorgungs-Freibetrag without cap"),
    rule(WAGE, "if (a > kAgeReliefCap) a = kAgeReliefCap;", "", "Altersentlastungsbetrag without cap"),
    rule(WAGE, "const double n = in.period_count == 0 ? 1 : in.period_count;", "const double n = in.period_count;",
         "a day or week count of 0 not taken as 1"),
    rule(WAGE, "if (k == INT(k)) return offset + step * k;", "if (false) return offset + step * k;",
         "a wage at a step top raised to the next step"),
    rule(WAGE, "k = INT(kWageStepDecimals * k) / kWageStepDecimals;", "",
         "the step quotient not cut to five decimals"),
    rule(WAGE, "        if (r < 0) r = 0;\n        const double g", "        const double g", "Vorwegabzug not clamped at 0"),
    rule(WAGE, "        if (x < 0) x = 0;", "", "Vorsorge rest not clamped at 0"),
    rule(WAGE, "        if (y < 0) y = 0;", "", "Vorsorge second rest not clamped at 0"),
    rule(WAGE, "const double part1 = std::min(r, g);", "const double part1 = r;", "part 1 not limited by 18 %"),
    rule(WAGE, "if (table_kind == 1 || table_kind == 3) {", "if (table_kind == 1) {",
         "table kind 3 without the general Vorsorgepauschale"),
    rule(WAGE, "if (table_kind == 2 || table_kind == 4) {", "if (table_kind == 2) {",
         "table kind 4 without the special Vorsorgepauschale"),
    rule(WAGE, "const double pauschbetrag = tax_class == 6 ? 0 : kArbeitnehmerPauschbetrag;",
         "const double pauschbetrag = kArbeitnehmerPauschbetrag;", "Arbeitnehmer-Pauschbetrag in class VI"),
    rule(WAGE, "const double haushalt = tax_class == 2 ? kHaushaltsfreibetrag : 0;",
         "const double haushalt = tax_class == 2 || tax_class == 4 ? kHaushaltsfreibetrag : 0;",
         "Haushaltsfreibetrag in class IV too"),
    rule(WAGE, "if (z < 0) z = 0;", "", "taxable income not clamped at 0",
         "a negative taxable income lies in the tariff's zero zone (tax 0); in classes V and VI it gives "
         "D = 0 - 0, which beats the negative M = INT(0.19 Z54)"),
    rule(WAGE, "t = t53 + std::max(d, m);", "t = t53 + d;", "classes V and VI without the 19 % minimum"),
    rule(WAGE, "if (z54 > kClassVviCap) {", "if (z54 >= kClassVviCap) {", "classes V and VI cap taken at 60048",
         "at exactly 60048 the 53 % part is INT(0.53 x 0) = 0 and Z54 stays 60048"),
    rule(WAGE, "if ((table_kind == 1 || table_kind == 2) && tax_class < 5) {",
         "if ((table_kind == 1 || table_kind == 2) && tax_class < 6) {", "low-tax relief in class V too"),
    rule(WAGE, "if ((table_kind == 1 || table_kind == 2) && tax_class < 5) {",
         "if (table_kind == 1 && tax_class < 5) {", "no low-tax relief in the besondere Tabelle"),
    rule(WAGE, "const double cap = t1 > r ? r : t1;", "const double cap = r;", "relief cap without the T1 bound",
         "T0 <= T1 always (the allowances only lower the tax), so when T1 <= R the cap min(T1, R) and R both "
         "leave T0"),
    rule(WAGE, "            if (r < 0) r = 0;\n            const double cap", "            const double cap",
         "relief R not clamped at 0"),
    rule(WAGE, "if (period == PayPeriod::month) return pfennig_down(t0 / kMonthsPerYear);",
         "if (period == PayPeriod::month) return t0 / kMonthsPerYear;", "monthly tax not cut to the pfennig"),
    rule(TARIFF, "const bool unstepped = tariff_class == 5 || tariff_class == 6;", "const bool unstepped = false;",
         "classes V and VI stepped in the tariff"),
    rule(TARIFF, "if (tax < 0) tax = 0;", "", "tariff tax not clamped at 0",
         "no zone gives a negative tax: zone b starts at s >= 5616 (INT(0.19 x 5616) = 1067) and the "
         "zones above are larger"),
    rule(TARIFF, "if (x < kLowerZoneFrom) tax = 0;", "", "no zero-zone line",
         "it sets the tax to the 0 it already is"),
    rule(TARIFF, "tax = INT((p + kProgressiveLinear) * y + kProgressiveConstant);",
         "tax = INT((p + kProgressiveLinear) * y) + kProgressiveConstant;", "zone c: INT before adding 472",
         "472 is whole: INT(a + 472) = INT(a) + 472"),
    rule(TARIFF, "const double p = INT(kProgressiveQuadratic * y * kProgressiveDecimals) / kProgressiveDecimals;",
         "const double p = kProgressiveQuadratic * y;", "zone c: 151.94 y not cut to three decimals"),
    rule(SURCH, "if (rules.per_day_or_week) limit = limit * in.period_count;", "",
         "surcharge Freigrenze not times the day or week count"),
    rule(SURCH, "double limit = in.tax_class == 3 ? rules.surcharge_limit_class_iii : rules.surcharge_limit;",
         "double limit = rules.surcharge_limit;", "no class III Freigrenze"),
    rule(SURCH, "if (tax > limit) s = kSurchargeRate * tax;", "if (tax >= limit) s = kSurchargeRate * tax;",
         "surcharge at the Freigrenze itself",
         "at the limit the excess is 0 and the phase-in makes S 0"),
    rule(SURCH, "if (!is_class_v_or_vi(c.tax_class)) {", "{", "church tax reduction in classes V and VI too"),
    rule(SURCH, "if (c.tax_class == 4) reduction = reduction / kChurchChildReductionClassIVDivisor;", "",
         "church tax reduction not halved in class IV"),
    rule(SURCH, "if (rules.per_day_or_week) reduction = reduction * c.period_count;", "",
         "church tax reduction not times the count"),
    rule(SURCH, "c.church_child_reduction = pfennig_down(reduction);", "c.church_child_reduction = reduction;",
         "church tax reduction not cut to the pfennig"),
    rule(SURCH, "if (c.church_tax <= 0) c.church_tax = 0;", "", "church tax not clamped at 0"),
    rule(INS, "const double health_base = contribution_base(wage, c.health_ceiling, has_fund);",
         "const double health_base = contribution_base(wage, c.pension_ceiling, has_fund);",
         "health insurance up to the pension ceiling"),
    rule(INS, "const double care_base = contribution_base(wage, c.health_ceiling, c.care_insured != 0);",
         "const double care_base = contribution_base(wage, c.pension_ceiling, c.care_insured != 0);",
         "care insurance up to the pension ceiling"),
    rule(INS, "contribution_base(wage, c.pension_ceiling, c.unemployment_insured != 0);",
         "contribution_base(wage, c.health_ceiling, c.unemployment_insured != 0);",
         "unemployment insurance up to the health ceiling"),
    rule(INS, "const double n = rules.per_day_or_week ? c.period_count : 1;", "const double n = 1;",
         "ceilings of days and weeks not times the count"),
    rule(INS, "c.pension_contribution = pfennig_half_up(kPensionShare * pension_base);",
         "c.pension_contribution = pfennig_down(kPensionShare * pension_base);", "pension share cut down"),
    rule(INS, "if (m.chamber_threshold > c.insurable_wage) base = 0;",
         "if (m.chamber_threshold >= c.insurable_wage) base = 0;", "no chamber contribution at the threshold"),
    rule(INS, "if (amount > m.chamber_max) amount = m.chamber_max;", "", "chamber contribution without cap"),
    rule(INS, "if (pay_period_of(c.pay_period_table) == PayPeriod::year) {", "if (false) {",
         "chamber contribution in the yearly period"),
    rule(ROUND, "inline double pfennig_half_up(double x) { return INT(100 * (0.005 + x)) / 100; }",
         "inline double pfennig_half_up(double x) { return INT(100 * (0.0049 + x)) / 100; }",
         "half up from 0.0051 instead of 0.005"),
    rule(ROUND, "inline double pfennig_down(double x) { return INT(100 * x) / 100; }",
         "inline double pfennig_down(double x) { return INT(100 * x + 0.5) / 100; }", "taxes rounded, not cut"),
    rule(CALC, "double tenths_of_pfennig(double x) { return INT(kSearchMatchDecimals * x) / kSearchMatchDecimals; }",
         "double tenths_of_pfennig(double x) { return x; }", "search match on the exact net"),
    rule(SAV, "t.solidarity_surcharge = std::floor(100 * (law::kSurchargeRate * t.wage_tax)) / 100;",
         "t.solidarity_surcharge = law::kSurchargeRate * t.wage_tax;", "flat surcharge not cut to the pfennig"),
    rule(ROWS, "const double lower = t_.tax_class == 3 ? kSplittingFactor * r.stepped_income : r.stepped_income;",
         "const double lower = r.stepped_income;", "Splittingtabelle rows not doubled"),
    rule(ROWS, "(t.tax_class == 3 ? kSplittingtabelleFirstRow : kGrundtabelleFirstRow)",
         "(t.tax_class == 3 ? kGrundtabelleFirstRow : kGrundtabelleFirstRow)",
         "Splittingtabelle from 0 starting at 5616"),
    rule(LAW, "inline constexpr double kGrundtabelleFirstRow = kZeroZoneTo;",
         "inline constexpr double kGrundtabelleFirstRow = kLowerZoneFrom;", "Grundtabelle from 0 starting at 5617"),
    rule(LAW, "return static_cast<double>(share_pfennigs(kWageStepTop, days) - pfennigs(kPeriodWageLift)) / 100;",
         "return static_cast<double>(share_pfennigs(kWageStepTop, days)) / 100;", "table bounds without the lift"),
    rule(LAW, "return pfennigs(yearly) * static_cast<long long>(days) / static_cast<long long>(kDaysPerYear);",
         "return (pfennigs(yearly) * static_cast<long long>(days) + static_cast<long long>(kDaysPerYear) - 1) / "
         "static_cast<long long>(kDaysPerYear);", "period figures rounded up to the pfennig"),
]

MUTANTS = [(f"M{i + 1:02d}", *m) for i, m in enumerate(FIGURES)] + [(f"R{i + 1:02d}", *m) for i, m in enumerate(RULES)]

CMAKE = """cmake_minimum_required(VERSION 3.20)
project(law_mutants CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
add_compile_options(-ffp-contract=off -O1 -w)
find_package(GTest REQUIRED)
file(GLOB core src/payroll/*.cpp)
file(GLOB law_tests tests/unit/law_*_test.cpp)
add_executable(law_tests ${core} src/tables/table_rows.cpp ${law_tests})
target_include_directories(law_tests PRIVATE src tests/unit)
target_compile_definitions(law_tests PRIVATE BRIXO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
target_link_libraries(law_tests PRIVATE GTest::gtest_main)
"""


def prepare(source, scratch, keep_static_asserts):
    copy_tree(source, scratch, "src", "tests/unit", "tests/data")
    (scratch / "CMakeLists.txt").write_text(CMAKE)
    if not keep_static_asserts:
        law = scratch / LAW
        law.write_text("".join(line for line in law.read_text().splitlines(keepends=True)
                               if not line.lstrip().startswith("static_assert(")))
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    r = run(["cmake", "-S", ".", "-B", "build", "-DCMAKE_BUILD_TYPE=Release", *generator], scratch)
    if r.returncode != 0:
        sys.exit("brixo95: the scratch build does not configure:\n" + r.stdout)


def build_and_test(scratch, jobs):
    b = run(["cmake", "--build", "build", f"-j{jobs}"], scratch)
    if b.returncode != 0:
        return "build", b.stdout
    t = run(["./build/law_tests", "--gtest_brief=1"], scratch, timeout=300)
    if t.returncode != 0:
        failed = sorted(set(re.findall(r"\[  FAILED  \] (\S+)", t.stdout)))
        return "test", ", ".join(failed) or t.stdout[-400:]
    return None, ""


def main():
    ap = arguments(__doc__, "brixo95-mutate-law")
    ap.add_argument("--keep-static-asserts", action="store_true")
    args = ap.parse_args()

    unmutated = sorted(set(TABLE_NAMES) - {m[4].split(" ")[0] for m in MUTANTS if m[1] == TABLE})
    if unmutated:
        print("brixo95: figures of the table without a mutant: " + ", ".join(unmutated), file=sys.stderr)
    chosen = [m for m in MUTANTS if not args.only or m[0] in args.only]
    if args.list:
        return list_mutants(chosen)
    source = Path(__file__).resolve().parent.parent
    scratch = args.scratch.resolve()
    prepare(source, scratch, args.keep_static_asserts)
    return run_mutants(chosen, scratch, lambda copy: build_and_test(copy, args.jobs),
                       " (static_asserts kept)" if args.keep_static_asserts else " (static_asserts taken out: tests only)")


if __name__ == "__main__":
    sys.exit(main())
