#pragma once
// The figures the 1995 law writes, as a table: one entry per figure, with a stable name,
// its value, unit, period, source and whether it was compared with a copy of the text.
// This is where each figure is written; law.h takes every one of them from here by name,
// so the calculation and `brixo95 law` read the same bits (0.0750000001 is not 0.075).
//
// Units: "DM" an amount, "factor" a rate or multiplier (plain, not percent), "DM step" a
// step amounts are cut or raised to, "months" and "days" the calendar.
// Periods: "year", "month", "week", "day" for an amount of that span; empty for a factor.
// Sources: the 1995 texts (EStG 1995, SolZG 1995, SGB V, SGB VI, SGB XI, AFG, the
// Rechengrößen of 1995); "the program's own" marks the 1995 program's decimal factors and
// bounds, which decide pfennigs; "no paragraph known" where the rule is the law's but its
// paragraph is not known. The paragraph is named from the law as we know it.
// Checked: the text the figure was compared with, empty when it was not compared.
#include <cstddef>
#include <string_view>

namespace payroll::law {

struct Figure {
    std::string_view name;  // stable: later steps name their sources by it
    double value;
    std::string_view unit;
    std::string_view period;
    std::string_view source;
    std::string_view checked;
};

// The Splittingtabelle rows 1 to 50 reach half incomes up to 8315 DM: the zero zone, the
// lower proportional zone and the bound to the progressive zone. The progressive zone's
// figures barely move a tax that low, so they count as not checked.
inline constexpr std::string_view kSplittingRows =
    "Splittingtabelle, Anlage 3 EStG 1990 (zu § 32a Abs. 5), rows 1 to 50 (0 to 16631 DM); "
    "that it held in 1995 is not checked";

inline constexpr Figure kWrittenFigures[] = {
    // The calendar of the wage tax and the insurances.
    {"months_per_year", 12, "months", "year", "§ 39b Abs. 2 EStG, § 223 Abs. 2 SGB V", ""},
    {"days_per_year", 360, "days", "year", "§ 39b Abs. 2 EStG, § 223 Abs. 2 SGB V", ""},
    {"days_per_week", 7, "days", "week", "§ 39b Abs. 2 EStG, § 223 Abs. 2 SGB V", ""},
    {"days_per_month", 30, "days", "month", "§ 39b Abs. 2 EStG, § 223 Abs. 2 SGB V", ""},
    {"day_share_of_year", 0.0027777778, "factor", "", "the program's own (not exactly 1/360)", ""},
    {"period_wage_lift", 0.01, "DM", "", "the program's own (added to a month's, a week's or a day's wage)", ""},

    // Einkommensteuertarif.
    {"tariff_step", 54, "DM step", "year", "§ 32a Abs. 2 EStG", kSplittingRows},
    {"zero_zone_to", 5616, "DM", "year", "§ 32a Abs. 1 EStG (Grundfreibetrag)", kSplittingRows},
    {"lower_zone_from", 5617, "DM", "year", "§ 32a Abs. 1 EStG", kSplittingRows},
    {"lower_zone_to", 8153, "DM", "year", "§ 32a Abs. 1 EStG", kSplittingRows},
    {"progressive_zone_from", 8154, "DM", "year", "§ 32a Abs. 1 EStG", kSplittingRows},
    {"upper_zone_from", 120042, "DM", "year", "§ 32a Abs. 1 EStG", ""},
    {"lower_zone_rate", 0.19, "factor", "", "§ 32a Abs. 1 Nr. 2 EStG", kSplittingRows},
    {"lower_zone_deduction", 1067, "DM", "year", "§ 32a Abs. 1 Nr. 2 EStG", kSplittingRows},
    {"progressive_base", 8100, "DM", "year", "§ 32a Abs. 1 Nr. 3 EStG", ""},
    {"progressive_scale", 10000, "DM", "year", "§ 32a Abs. 1 Nr. 3 EStG", ""},
    {"progressive_quadratic", 151.94, "factor", "", "§ 32a Abs. 1 Nr. 3 EStG", ""},
    {"progressive_linear", 1900, "factor", "", "§ 32a Abs. 1 Nr. 3 EStG", ""},
    {"progressive_constant", 472, "DM", "year", "§ 32a Abs. 1 Nr. 3 EStG", ""},
    {"progressive_decimals", 1000, "factor", "", "§ 32a Abs. 2 EStG (three decimals)", ""},
    {"upper_zone_rate", 0.53, "factor", "", "§ 32a Abs. 1 Nr. 4 EStG", ""},
    {"upper_zone_deduction", 22842, "DM", "year", "§ 32a Abs. 1 Nr. 4 EStG", ""},
    {"splitting_factor", 2, "factor", "", "§ 32a Abs. 5 EStG", kSplittingRows},

    // Lohnsteuer.
    {"pension_allowance_rate", 0.4, "factor", "", "§ 19 Abs. 2 EStG", ""},
    {"pension_allowance_cap", 6000, "DM", "year", "§ 19 Abs. 2 EStG", ""},
    {"age_relief_rate", 0.4, "factor", "", "§ 24a EStG", ""},
    {"age_relief_cap", 3720, "DM", "year", "§ 24a EStG", ""},
    {"forty_percent_lift", 0.009, "DM", "year", "the program's own", ""},
    {"wage_step_top", 55.99, "DM", "year", "§ 38c EStG", ""},
    {"wage_step", 54, "DM step", "year", "§ 38c EStG", ""},
    {"wage_step_decimals", 100000, "factor", "", "the program's own (five decimals)", ""},
    {"arbeitnehmer_pauschbetrag", 2000, "DM", "year", "§ 9a Satz 1 Nr. 1 EStG", ""},
    {"sonderausgaben_pauschbetrag", 108, "DM", "year", "§ 10c Abs. 1 and 4 EStG", ""},
    {"sonderausgaben_pauschbetrag_class_iii", 216, "DM", "year", "§ 10c Abs. 1 and 4 EStG", ""},
    {"vorsorge_rate", 0.18, "factor", "", "§ 10c Abs. 2 with § 10 Abs. 3 EStG", ""},
    {"vorwegabzug", 6000, "DM", "year", "§ 10c Abs. 2 with § 10 Abs. 3 EStG", ""},
    {"vorwegabzug_class_iii", 12000, "DM", "year", "§ 10c Abs. 2 with § 10 Abs. 3 EStG", ""},
    {"vorwegabzug_reduction", 0.16, "factor", "", "§ 10c Abs. 2 with § 10 Abs. 3 EStG", ""},
    {"grundhoechstbetrag", 2610, "DM", "year", "§ 10c Abs. 2 with § 10 Abs. 3 EStG", ""},
    {"grundhoechstbetrag_class_iii", 5220, "DM", "year", "§ 10c Abs. 2 with § 10 Abs. 3 EStG", ""},
    {"rest_divisor", 2, "factor", "", "§ 10c Abs. 2 with § 10 Abs. 3 EStG (half of the rest)", ""},
    {"half_rest_cap", 1305, "DM", "year", "§ 10c Abs. 2 with § 10 Abs. 3 EStG", ""},
    {"half_rest_cap_class_iii", 2610, "DM", "year", "§ 10c Abs. 2 with § 10 Abs. 3 EStG", ""},
    {"besondere_rate", 0.09, "factor", "", "§ 10c Abs. 3 EStG", ""},
    {"besondere_cap", 1000, "DM", "year", "§ 10c Abs. 3 EStG", ""},
    {"besondere_cap_class_iii", 2000, "DM", "year", "§ 10c Abs. 3 EStG", ""},
    {"besondere_factor", 2, "factor", "", "§ 10c Abs. 3 EStG", ""},
    {"vorsorge_step", 54, "DM step", "year", "§ 10c Abs. 2 EStG", ""},
    {"haushaltsfreibetrag", 5616, "DM", "year", "§ 32 Abs. 7 EStG", ""},
    {"kinderfreibetrag", 4104, "DM", "year", "§ 32 Abs. 6 EStG", ""},
    {"kinderfreibetrag_class_iv", 2052, "DM", "year", "§ 32 Abs. 6 EStG", ""},
    {"class_vi_deduction", 2, "DM", "year", "the program's own", ""},
    {"class_v_vi_cap", 60048, "DM", "year", "§ 39b Abs. 2 EStG", ""},
    {"class_v_vi_top_rate", 0.53, "factor", "", "§ 39b Abs. 2 EStG", ""},
    {"class_v_vi_upper_factor", 2.5, "factor", "", "§ 39b Abs. 2 EStG", ""},
    {"class_v_vi_lower_factor", 1.5, "factor", "", "§ 39b Abs. 2 EStG", ""},
    {"class_v_vi_minimum_rate", 0.19, "factor", "", "§ 39b Abs. 2 EStG", ""},
    {"class_v_vi_step", 54, "DM step", "year", "§ 39b Abs. 2 EStG", ""},
    {"relief_lower", 1135, "DM", "year", "§ 32d EStG", ""},
    {"relief_upper", 1892, "DM", "year", "§ 32d EStG", ""},
    {"relief_lower_class_iii", 2270, "DM", "year", "§ 32d EStG", ""},
    {"relief_upper_class_iii", 3784, "DM", "year", "§ 32d EStG", ""},
    {"relief_factor", 2.5, "factor", "", "§ 32d EStG", ""},

    // Solidaritätszuschlag.
    {"surcharge_rate", 0.0750000001, "factor", "", "§ 4 Satz 1 SolZG; the decimal is the program's own (not 0.075)",
     ""},
    {"surcharge_phase_in_rate", 0.2, "factor", "", "§ 4 Satz 2 SolZG", ""},
    {"surcharge_limit_year", 1332, "DM", "year", "§ 3 Abs. 3 SolZG", ""},
    {"surcharge_limit_year_class_iii", 2664, "DM", "year", "§ 3 Abs. 3 SolZG", ""},

    // Kirchensteuer.
    {"church_child_reduction_year", 300, "DM", "year", "the Länder's Kirchensteuer laws, no paragraph known", ""},
    {"church_child_reduction_class_iv_divisor", 2, "factor", "",
     "the Länder's Kirchensteuer laws, no paragraph known", ""},
    {"church_tax_percent", 0.0100000001, "factor", "", "the program's own (not 0.01)", ""},

    // Social insurance.
    {"pension_ceiling_year", 93600, "DM", "year", "§ 159 SGB VI, § 175 AFG (West, 1995)", ""},
    {"health_ceiling_year", 70200, "DM", "year", "§ 223 Abs. 3 with § 6 Abs. 1 Nr. 1 SGB V, § 55 Abs. 2 SGB XI",
     ""},
    {"pension_share", 0.093, "factor", "", "§ 158 SGB VI, § 168 SGB VI (half of 18.6 %)", ""},
    {"unemployment_share", 0.0325, "factor", "", "§ 174 AFG (half of 6.5 %)", ""},
    {"employee_half", 2, "factor", "", "§ 249 Abs. 1 SGB V, § 58 Abs. 1 SGB XI", ""},
    {"insurance_percent", 0.0100000001, "factor", "", "the program's own (not 0.01)", ""},

    // Arbeitskammer: rate, threshold and maximum are settings.
    {"chamber_percent", 0.0100000001, "factor", "", "the program's own (not 0.01)", ""},
    {"chamber_pfennig", 0.010000000001, "factor", "", "the program's own (not 0.01)", ""},

    // Direktversicherung.
    {"flat_wage_tax_rate", 0.15, "factor", "", "§ 40b Abs. 1 EStG", ""},
    {"direktversicherung_cap", 4200, "DM", "", "§ 40b Abs. 2 EStG (whatever the pay period)", ""},

    // The net-to-gross search.
    {"search_seed_factor", 3, "factor", "", "the program's own", ""},
    {"search_seed_factor_class_v_vi", 4, "factor", "", "the program's own", ""},
    {"search_halving", 2, "factor", "", "the program's own", ""},
    {"search_match_decimals", 1000, "factor", "", "the program's own (tenths of a pfennig)", ""},
};

// The value of a written figure. An unknown name is no constant expression, so the build
// fails there.
consteval double written(std::string_view name) {
    for (const Figure& f : kWrittenFigures)
        if (f.name == name) return f.value;
    throw "no figure of that name";
}

}  // namespace payroll::law
