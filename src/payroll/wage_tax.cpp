// Lohnsteuer 1995 of one pay period.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "payroll/payroll.h"
#include "payroll/rounding.h"
#include "payroll/law.h"
#include "payroll/trace.h"

namespace payroll {

using namespace detail;
using namespace law;
using trace::NoTrace;
using trace::Trace;

namespace {

// Stricter than ==: 0.0 and -0.0 count as different. A tax is reused for a second wage on this
// test, so the reuse can't change a bit of the result.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A step that is one figure of the law, or nothing where the rule does not apply.
template <class T>
double figure_or_none(T& t, const char* name, const char* label, bool applies, double v, const char* figure,
                      const char* none_note) {
    // The step is opened before the test, so later steps can refer to it by name even when the
    // rule does not apply and the figure is 0.
    auto s = t.step(name, label, trace::law(figure));
    if (applies) return s.done(s.law(v, figure));
    s.note(none_note);
    return s.done(s.constant(0));
}

// The deduction comes from the stepped yearly wage in one of three ways: zero for classes V and VI
// or an unknown table kind, three capped parts for kinds 1 and 3, one capped rate for kinds 2 and
// 4. Kinds 3 and 4 compute here just as 1 and 2 do; they differ from them later, in relieved.
template <class T>
double vorsorgepauschale(T& t, double wage, double tax_class, double table_kind) {
    const bool class_iii = tax_class == 3;
    if (is_class_v_or_vi(tax_class) || !(table_kind == 1 || table_kind == 2 || table_kind == 3 || table_kind == 4)) {
        auto s = t.step("vorsorgepauschale", "Vorsorgepauschale", trace::law("vorsorge_rate"));
        s.note(is_class_v_or_vi(tax_class) ? "entfällt in Steuerklasse V und VI" : "keine Tabellenart");
        return s.done(s.constant(0));
    }
    // The 18 % share of the wage fills three pots in turn. Suppose it is 5,000, with 1,000 of the
    // Vorwegabzug left and a Grundhöchstbetrag of 2,500: part1 is 1,000, the rest 4,000, part2
    // 2,500, and half of the remaining 1,500 gives part3 = 750 if its own cap allows. The sum is
    // 4,250 before stepping.
    if (table_kind == 1 || table_kind == 3) {
        double r, g, x, part1, part2, y, part3;
        {
            auto s = t.step("vorwegabzug", "Vorwegabzug, gekürzt um 16 % des Arbeitslohns", trace::law("vorwegabzug"));
            // A wage of 30,000 takes 4,800 off the figure. The floor at 0 matters for high wages:
            // a negative value would make part1 negative and enlarge the rest.
            r = s.done(s.max(s.law(class_iii ? kVorwegabzugClassIII : kVorwegabzug,
                                   class_iii ? "vorwegabzug_class_iii" : "vorwegabzug") -
                                 s.law(kVorwegabzugReduction, "vorwegabzug_reduction") * s.ref(wage, "stepped_wage"),
                             s.constant(0)));
        }
        {
            auto s = t.step("vorsorge_base", "18 % des Arbeitslohns", trace::law("vorsorge_rate"));
            g = s.done(s.law(kVorsorgeRate, "vorsorge_rate") * s.ref(wage, "stepped_wage"));
        }
        {
            auto s = t.step("vorsorge_rest", "18 % des Arbeitslohns über dem Vorwegabzug", trace::law("vorsorge_rate"));
            // When the Vorwegabzug covers the whole 18 %, the rest is 0 and part1 takes the
            // smaller of the two, so nothing is counted twice.
            x = s.done(s.max(s.ref(g, "vorsorge_base") - s.ref(r, "vorwegabzug"), s.constant(0)));
        }
        {
            auto s = t.step("vorsorge_part1", "Vorwegabzug, ausgeschöpft", trace::law("vorwegabzug"));
            part1 = s.done(s.min(s.ref(r, "vorwegabzug"), s.ref(g, "vorsorge_base")));
        }
        // The value and its name are chosen together and must denote the same figure. Both part2
        // and the excess use this one cap, so they split the rest without gap or overlap.
        const double cap = class_iii ? kGrundhoechstbetragClassIII : kGrundhoechstbetrag;
        const char* cap_name = class_iii ? "grundhoechstbetrag_class_iii" : "grundhoechstbetrag";
        {
            auto s = t.step("vorsorge_part2", "Grundhöchstbetrag, ausgeschöpft", trace::law("grundhoechstbetrag"));
            part2 = s.done(s.min(s.law(cap, cap_name), s.ref(x, "vorsorge_rest")));
        }
        {
            auto s = t.step("vorsorge_over", "Rest über dem Grundhöchstbetrag", trace::law("grundhoechstbetrag"));
            y = s.done(s.max(s.ref(x, "vorsorge_rest") - s.law(cap, cap_name), s.constant(0)));
        }
        {
            auto s = t.step("vorsorge_part3", "hälftiger Höchstbetrag", trace::law("half_rest_cap"));
            // The halving comes before the cap, so the cap limits the half and not the whole
            // excess.
            part3 = s.done(s.min(s.ref(y, "vorsorge_over") / s.law(kRestDivisor, "rest_divisor"),
                                 class_iii ? s.law(kHalfRestCapClassIII, "half_rest_cap_class_iii")
                                           : s.law(kHalfRestCap, "half_rest_cap")));
        }
        auto s = t.step("vorsorgepauschale", "Vorsorgepauschale", trace::law("vorsorge_step"));
        // The three parts are summed unrounded and stepped down once; stepping each part would
        // lose more.
        return s.done(s.step_down(
            s.ref(part1, "vorsorge_part1") + s.ref(part2, "vorsorge_part2") + s.ref(part3, "vorsorge_part3"),
            s.law(kVorsorgeStep, "vorsorge_step")));
    }
    auto s = t.step("vorsorgepauschale", "Vorsorgepauschale (besondere Tabelle)", trace::law("besondere_rate"));
    const auto h = s.law(kBesondereRate, "besondere_rate") * s.ref(wage, "stepped_wage");
    // The cap applies before the factor, so the largest possible value before stepping is the
    // factor times the cap.
    const auto v = s.law(kBesondereFactor, "besondere_factor") *
                   s.min(h, class_iii ? s.law(kBesondereCapClassIII, "besondere_cap_class_iii")
                                      : s.law(kBesondereCap, "besondere_cap"));
    return s.done(s.step_down(v, s.law(kVorsorgeStep, "vorsorge_step")));
}

// The stepped yearly wage with the age allowances subtracted, and without them.
struct SteppedWages {
    // Pension allowance and age relief are already off this wage. The yearly tax before relief is
    // computed on it.
    double with_allowances;
    // Neither allowance is off this wage, but the tax-free allowance is. The relief computes its
    // second tax on it, unless it has the same bits as the other field.
    double without_allowances;
};

// The period's wage and pension payments are first brought to a year, since the allowances and
// their caps are applied to yearly amounts. The pension allowance comes before the final
// subtraction together with the age relief, and the table step is taken last.
template <class T>
SteppedWages stepped_wages(T& t, const WageTaxInputs& in) {
    const PayPeriodRules& rules = rules_of(in.pay_period);
    const bool month = in.pay_period == PayPeriod::month, year = in.pay_period == PayPeriod::year;
    const char* days_name = in.pay_period == PayPeriod::week ? "days_per_week" : "";

    // The count gets a step in the day and week tables alone, because no other formula refers to
    // it.
    double n = 1;
    if (rules.per_day_or_week) {
        auto s = t.step("period_count", "Zahl der Tage oder Wochen", trace::own(), false);
        // The wage and the pension payments are divided by this count below, so a count of 0 has
        // to become 1 first.
        if (in.period_count == 0) {
            s.note("keine angegeben: zählt als 1");
            n = s.done(s.constant(1));
        } else {
            n = s.done(s.input(in.period_count, "period_count"));
        }
    }
    // The days in a week are recorded as a figure of the law, those of the day table as a plain
    // constant. The formulas call this in the day and week branches.
    const auto days = [&](auto& s) {
        return in.pay_period == PayPeriod::week ? s.law(rules.days, days_name) : s.constant(rules.days);
    };

    double w = 0;  // yearly wage
    {
        auto s = t.step("yearly_wage", "Jahresarbeitslohn", trace::law(month ? "months_per_year" : "days_per_year"));
        if (month) {
            // The lift is added to the wage before the allowance is subtracted. The grouping is
            // part of the result, as doubles summed in another order can differ in their last
            // bits.
            w = s.done(s.law(kMonthsPerYear, "months_per_year") *
                       ((s.law(kPeriodWageLift, "period_wage_lift") + s.input(in.wage, "taxable_wage")) -
                        s.input(in.tax_free_allowance, "tax_free_allowance")));
        } else if (rules.per_day_or_week) {
            // The allowance belongs to one day or week, so the wage is divided by the count first:
            // 1,400 DM over 2 weeks enters as 700 DM a week before lift and allowance.
            w = s.done(s.law(kDaysPerYear, "days_per_year") *
                       ((s.law(kPeriodWageLift, "period_wage_lift") +
                         s.input(in.wage, "taxable_wage") / s.ref(n, "period_count")) -
                        s.input(in.tax_free_allowance, "tax_free_allowance")) /
                       days(s));
        } else if (year) {
            // A yearly wage needs no factor and gets no lift. It can go below 0 when the allowance
            // exceeds the wage.
            w = s.done(s.input(in.wage, "taxable_wage") - s.input(in.tax_free_allowance, "tax_free_allowance"));
        } else {
            s.note("keine Steuertabelle");
            w = s.done(s.constant(0));
        }
    }
    double p = 0;  // yearly pension payments
    {
        auto s = t.step("yearly_pension_payments", "Versorgungsbezüge im Jahr",
                        trace::law(month ? "months_per_year" : "days_per_year"));
        if (month) {
            p = s.done(s.law(kMonthsPerYear, "months_per_year") * s.input(in.pension_payments, "pension_payments"));
        } else if (rules.per_day_or_week) {
            // Scaled to the year like the wage, but without lift or tax-free allowance.
            p = s.done(s.input(in.pension_payments, "pension_payments") / s.ref(n, "period_count") *
                       s.law(kDaysPerYear, "days_per_year") / days(s));
        } else if (year) {
            p = s.done(s.input(in.pension_payments, "pension_payments"));
        } else {
            s.note("keine Steuertabelle");
            p = s.done(s.constant(0));
        }
    }

    double f;  // Versorgungs-Freibetrag
    {
        auto s = t.step("pension_allowance", "Versorgungs-Freibetrag", trace::law("pension_allowance_cap"));
        // The lift goes in before the cut to the pfennig; added afterwards it would show up in the
        // amount.
        auto x = s.pfennig_down(s.law(kPensionAllowanceRate, "pension_allowance_rate") *
                                    s.ref(p, "yearly_pension_payments") +
                                s.law(kFortyPercentLift, "forty_percent_lift"));
        // The yearly wage can be negative after a large tax-free allowance, and this minimum would
        // then be negative too. That is why the maximum with 0 has to come last.
        x = s.min(x, s.ref(w, "yearly_wage"));
        x = s.min(x, s.law(kPensionAllowanceCap, "pension_allowance_cap"));
        f = s.done(s.max(x, s.constant(0)));
    }

    double a;  // Altersentlastungsbetrag
    {
        auto s = t.step("age_relief", "Altersentlastungsbetrag", trace::law("age_relief_cap"));
        if (in.age_relief == 1) {
            // Pension payments don't count towards the age relief, so they leave the base in full,
            // not just by their allowance. If they exceed the wage the base is 0.
            const auto b = s.max(s.ref(w, "yearly_wage") - s.ref(p, "yearly_pension_payments"), s.constant(0));
            a = s.done(s.min(s.pfennig_down(s.law(kAgeReliefRate, "age_relief_rate") * b +
                                            s.law(kFortyPercentLift, "forty_percent_lift")),
                             s.law(kAgeReliefCap, "age_relief_cap")));
        } else {
            s.note("nicht beantragt");
            a = s.done(s.constant(0));
        }
    }

    SteppedWages out;
    // Both wages go through the same stepping. The decimals figure is passed for the record;
    // table_step_top reads the constant itself, so the two must stay the same figure.
    const auto top = [&](auto& s, auto wage) {
        return s.step_top(wage, s.law(kWageStepTop, "wage_step_top"), s.law(kWageStep, "wage_step"),
                          s.law(kWageStepDecimals, "wage_step_decimals"));
    };
    {
        auto s = t.step("stepped_wage", "Jahresarbeitslohn nach Freibeträgen, Tabellenstufe",
                        trace::law("wage_step_top"));
        out.with_allowances = s.done(top(s, s.ref(w, "yearly_wage") - s.ref(f, "pension_allowance") -
                                                s.ref(a, "age_relief")));
    }
    // Nothing taken off: the same wage, the same step.
    if (same_bits(w - f - a, w)) {
        // Copying spares a second step and keeps both fields equal bit for bit, which later tells
        // the relief that one yearly tax serves both. The two can also coincide when the
        // allowances are too small to leave the table step.
        out.without_allowances = out.with_allowances;
    } else {
        auto s = t.step("stepped_wage_without_allowances", "Jahresarbeitslohn ohne Altersfreibeträge, Tabellenstufe",
                        trace::law("wage_step_top"));
        out.without_allowances = s.done(top(s, s.ref(w, "yearly_wage")));
    }
    return out;
}

// The stepped yearly wage less the flat deductions of the class (all but the children's).
template <class T>
double less_class_deductions(T& t, double w, double tax_class, double table_kind) {
    // The deductions are computed one after the other before the summing step opens, so each has
    // its own finished step to refer to.
    const double pauschbetrag = figure_or_none(t, "arbeitnehmer_pauschbetrag", "Arbeitnehmer-Pauschbetrag",
                                               tax_class != 6, kArbeitnehmerPauschbetrag, "arbeitnehmer_pauschbetrag",
                                               "entfällt in Steuerklasse VI");
    // Class III has its own figure, but both calls write a step of the same name, so the sum below
    // needs one reference. The empty note can't appear, as that call applies unconditionally.
    const double sonderausgaben =
        tax_class == 3 ? figure_or_none(t, "sonderausgaben_pauschbetrag", "Sonderausgaben-Pauschbetrag", true,
                                        kSonderausgabenPauschbetragClassIII, "sonderausgaben_pauschbetrag_class_iii", "")
                       : figure_or_none(t, "sonderausgaben_pauschbetrag", "Sonderausgaben-Pauschbetrag",
                                        !is_class_v_or_vi(tax_class), kSonderausgabenPauschbetrag,
                                        "sonderausgaben_pauschbetrag", "entfällt in Steuerklasse V und VI");
    const double vorsorge = vorsorgepauschale(t, w, tax_class, table_kind);
    const double haushalt = figure_or_none(t, "haushaltsfreibetrag", "Haushaltsfreibetrag", tax_class == 2,
                                           kHaushaltsfreibetrag, "haushaltsfreibetrag", "nur in Steuerklasse II");
    auto s = t.step("income_less_deductions", "Jahresarbeitslohn abzüglich Pauschbeträge", trace::own());
    // This may be negative for a small wage. It is left so, because more comes off in
    // taxable_income, which brings the result up to 0 at the end.
    return s.done(s.ref(w, "stepped_wage") - s.ref(pauschbetrag, "arbeitnehmer_pauschbetrag") -
                  s.ref(sonderausgaben, "sonderausgaben_pauschbetrag") - s.ref(vorsorge, "vorsorgepauschale") -
                  s.ref(haushalt, "haushaltsfreibetrag"));
}

// The taxable income: the children's allowances and the class VI deduction off as well.
template <class T>
double taxable_income(T& t, double less_deductions, double tax_class, double child_allowances) {
    double kinder;
    {
        auto s = t.step("kinderfreibetrag", "Kinderfreibeträge", trace::law("kinderfreibetrag"));
        // Class IV multiplies by its own figure, V and VI get nothing, and the others use the
        // general figure. The children come off here, apart from the flat deductions, so
        // wage_tax_row can compute those once per class and vary the children.
        if (tax_class == 4) {
            kinder = s.done(s.law(kKinderfreibetragClassIV, "kinderfreibetrag_class_iv") *
                            s.input(child_allowances, "child_allowances"));
        } else if (is_class_v_or_vi(tax_class)) {
            s.note("entfallen in Steuerklasse V und VI");
            kinder = s.done(s.constant(0));
        } else {
            kinder = s.done(s.law(kKinderfreibetrag, "kinderfreibetrag") * s.input(child_allowances, "child_allowances"));
        }
    }
    const double class_vi_deduction = figure_or_none(t, "class_vi_deduction", "Abzug in Steuerklasse VI", tax_class == 6,
                                                     kClassVIDeduction, "class_vi_deduction", "nur in Steuerklasse VI");
    auto s = t.step("taxable_income", "zu versteuerndes Einkommen", trace::own());
    // The floor comes after the last deduction, so the tariff gets no negative income.
    return s.done(s.max(s.ref(less_deductions, "income_less_deductions") - s.ref(kinder, "kinderfreibetrag") -
                            s.ref(class_vi_deduction, "class_vi_deduction"),
                        s.constant(0)));
}

template <class T>
double yearly_tax(T& t, double z, double tax_class) {
    if (!is_class_v_or_vi(tax_class)) {
        const double tax = tariff_tax(t, {z, tax_class}, "taxable_income").tax;
        // Repeats the tariff's value under the name the V and VI path also ends with, so the
        // relief can refer to one name for every class.
        auto s = t.step("annual_wage_tax", "Jahreslohnsteuer", trace::law("tariff_step"));
        return s.done(s.ref(tax, "tariff_tax"));
    }
    double z54, t53 = 0;
    {
        auto s = t.step("class_v_vi_income", "Einkommen auf volle 54 DM abgerundet", trace::law("class_v_vi_step"));
        z54 = s.done(s.step_down(s.ref(z, "taxable_income"), s.law(kClassVviStep, "class_v_vi_step")));
    }
    {
        auto s = t.step("class_v_vi_top_tax", "Steuer auf das Einkommen über 60.048 DM", trace::law("class_v_vi_cap"));
        // An income of 70,000 is stepped to 69,984, so 9,936 DM is taxed here. This must run
        // before the income is capped below, or the excess would be gone.
        if (z54 > kClassVviCap) {
            t53 = s.done(s.floor(s.law(kClassVviTopRate, "class_v_vi_top_rate") *
                                 (s.ref(z54, "class_v_vi_income") - s.law(kClassVviCap, "class_v_vi_cap"))));
        } else {
            s.note("Einkommen nicht über 60.048 DM");
            t53 = s.done(s.constant(0));
        }
    }
    // Decided before the income is overwritten; afterwards it equals the cap and the test would
    // fail.
    const bool capped = z54 > kClassVviCap;
    if (capped) {
        auto s = t.step("class_v_vi_capped_income", "Einkommen bis 60.048 DM", trace::law("class_v_vi_cap"));
        z54 = s.done(s.law(kClassVviCap, "class_v_vi_cap"));
    }
    // Follows the cap, so the record points to the step that holds the value really used.
    const char* z54_name = capped ? "class_v_vi_capped_income" : "class_v_vi_income";
    double upper_income, lower_income;
    {
        auto s = t.step("class_v_vi_upper_income", "2,5faches Einkommen", trace::law("class_v_vi_upper_factor"));
        upper_income = s.done(s.law(kClassVviUpperFactor, "class_v_vi_upper_factor") * s.ref(z54, z54_name));
    }
    double upper, lower;
    {
        // The tariff runs twice and writes the same step names each time; the prefix keeps the
        // runs apart, and the difference below refers to upper_tariff_tax and lower_tariff_tax.
        // The scope has to live through the call and end before the next steps.
        [[maybe_unused]] auto scope = t.scope("upper_", "2,5faches Einkommen: ");
        upper = tariff_tax(t, {upper_income, tax_class}, "class_v_vi_upper_income").tax;
    }
    {
        auto s = t.step("class_v_vi_lower_income", "1,5faches Einkommen", trace::law("class_v_vi_lower_factor"));
        lower_income = s.done(s.law(kClassVviLowerFactor, "class_v_vi_lower_factor") * s.ref(z54, z54_name));
    }
    {
        [[maybe_unused]] auto scope = t.scope("lower_", "1,5faches Einkommen: ");
        lower = tariff_tax(t, {lower_income, tax_class}, "class_v_vi_lower_income").tax;
    }
    double d, m;
    {
        auto s = t.step("class_v_vi_difference", "Unterschiedsbetrag der Steuern", trace::law("class_v_vi_upper_factor"));
        d = s.done(s.ref(upper, "upper_tariff_tax") - s.ref(lower, "lower_tariff_tax"));
    }
    {
        auto s = t.step("class_v_vi_minimum", "Mindeststeuer 19 %", trace::law("class_v_vi_minimum_rate"));
        m = s.done(s.floor(s.law(kClassVviMinimumRate, "class_v_vi_minimum_rate") * s.ref(z54, z54_name)));
    }
    auto s = t.step("annual_wage_tax", "Jahreslohnsteuer", trace::law("class_v_vi_cap"));
    // The minimum is weighed against the difference on the capped income alone, and the tax on the
    // excess is added on top of the larger one.
    return s.done(s.ref(t53, "class_v_vi_top_tax") +
                  s.max(s.ref(d, "class_v_vi_difference"), s.ref(m, "class_v_vi_minimum")));
}

// Low-tax relief on the yearly tax t0; table kinds 3 and 4 go without it. without_allowances
// gives the yearly tax with the age allowances left in the wage, asked only when needed,
// and the name of its step.
template <class T, class WithoutAllowances>
double relieved(T& t, double t0, double tax_class, double table_kind, WithoutAllowances without_allowances) {
    if ((table_kind == 1 || table_kind == 2) && tax_class < 5) {
        const bool class_iii = tax_class == 3;
        // Class III has its own pair of limits; below, value and name must be chosen by the same
        // test.
        const double lower = class_iii ? kReliefLowerClassIII : kReliefLower;
        const double upper = class_iii ? kReliefUpperClassIII : kReliefUpper;
        // The second tax can cost a whole further pass, so it is asked for below the upper limit
        // alone. A tax equal to the limit already gets no relief.
        if (t0 < upper) {
            const auto [t1, t1_name] = without_allowances();
            double r;
            {
                auto s = t.step("relief_amount", "2,5faches der Steuer über der Entlastungsgrenze", trace::law("relief_factor"));
                // A tax 100 DM above the lower limit gives 250 DM; at or below the limit it gives
                // 0.
                r = s.done(s.max(s.law(kReliefFactor, "relief_factor") *
                                     (s.ref(t1, t1_name) -
                                      s.law(lower, class_iii ? "relief_lower_class_iii" : "relief_lower")),
                                 s.constant(0)));
            }
            auto s = t.step("relieved_wage_tax", "Jahreslohnsteuer nach Entlastung", trace::law("relief_upper"));
            // The smallest of three: with a tax of 300, 400 without the age allowances and a
            // relief amount of 250, the result is 250. So the relief can lower the tax but not
            // raise it.
            return s.done(s.min(s.ref(t0, "annual_wage_tax"), s.min(s.ref(t1, t1_name), s.ref(r, "relief_amount"))));
        }
        auto s = t.step("relieved_wage_tax", "Jahreslohnsteuer nach Entlastung", trace::law("relief_upper"));
        s.note(class_iii ? "nicht unter 3.784 DM: keine Entlastung" : "nicht unter 1.892 DM: keine Entlastung");
        return s.done(s.ref(t0, "annual_wage_tax"));
    }
    auto s = t.step("relieved_wage_tax", "Jahreslohnsteuer nach Entlastung", trace::law("relief_upper"));
    s.note(tax_class >= 5 ? "keine Entlastung in Steuerklasse V und VI" : "Tabelle ohne Entlastung");
    return s.done(s.ref(t0, "annual_wage_tax"));
}

// The yearly tax as the tax of the pay period. Days and weeks: one day's or week's tax is
// cut to the pfennig, then multiplied.
template <class T>
double of_the_period(T& t, double t0, PayPeriod period, double period_count) {
    const PayPeriodRules& rules = rules_of(period);
    auto s = t.step("wage_tax", "Lohnsteuer", trace::law("months_per_year"));
    const auto year_tax = s.ref(t0, "relieved_wage_tax");
    // The twelfth is cut to the pfennig, so twelve months can add up to slightly less than the
    // yearly tax.
    if (period == PayPeriod::month) return s.done(s.pfennig_down(year_tax / s.law(kMonthsPerYear, "months_per_year")));
    if (rules.per_day_or_week) {
        const auto days = period == PayPeriod::week ? s.law(rules.days, "days_per_week") : s.constant(rules.days);
        // One day's tax of 10.239 is cut to 10.23, and five days make 51.15; cutting after the
        // multiplication would give 51.19. The days are multiplied with the tax before the share
        // of the year, an order that can matter for the last bits.
        return s.done(s.input(period_count, "period_count") *
                      s.pfennig_down((days * year_tax) * s.law(kDayShareOfYear, "day_share_of_year")));
    }
    // The yearly table passes the tax on without cutting it.
    if (period == PayPeriod::year) return s.done(year_tax);
    s.note("keine Steuertabelle");
    return s.done(s.constant(0));
}

// Goes from a stepped wage to the yearly tax before relief: flat deductions, then children and
// floor, then tariff. It runs once for each differing wage, and the steps it calls expect a step
// named stepped_wage to refer to.
template <class T>
double annual_on(T& t, double stepped_wage, const WageTaxInputs& in) {
    return yearly_tax(t, taxable_income(t, less_class_deductions(t, stepped_wage, in.tax_class, in.table_kind),
                                        in.tax_class, in.child_allowances),
                      in.tax_class);
}

// The relief's second pass, on the wage with the age allowances left in: the yearly tax a0
// itself where both stepped wages are the same bits; then the tax of the period.
template <class T>
double relieved_period_tax(T& t, double a0, const SteppedWages& w, const WageTaxInputs& in) {
    const double t0 = relieved(t, a0, in.tax_class, in.table_kind, [&] {
        // The same wage gives the same tax.
        if (same_bits(w.with_allowances, w.without_allowances)) return std::pair{a0, "annual_wage_tax"};
        // The second pass repeats the step names of the first, so it gets a prefix of its own.
        [[maybe_unused]] auto scope = t.scope("without_allowances_", "ohne Altersfreibeträge: ");
        {
            auto s = t.step("stepped_wage", "Jahresarbeitslohn, Tabellenstufe", trace::law("wage_step_top"));
            // Written for the record, with its result dropped: it gives the deductions of this
            // pass a stepped_wage inside the scope, so they don't refer to the wage of the first
            // pass.
            s.done(s.ref(w.without_allowances, "stepped_wage_without_allowances"));
        }
        // The name carries the prefix because the scope ends on return, and relieved refers to the
        // step from outside it.
        return std::pair{annual_on(t, w.without_allowances, in), "without_allowances_annual_wage_tax"};
    });
    return of_the_period(t, t0, in.pay_period, in.period_count);
}

// The one sequence behind the plain and the recorded overload, so both run the same formulas. The
// stepped wages are kept for the relief, which may need the second one.
template <class T>
double period_wage_tax_of(T& t, const WageTaxInputs& in) {
    t.group("Lohnsteuer");
    const SteppedWages w = stepped_wages(t, in);
    return relieved_period_tax(t, annual_on(t, w.with_allowances, in), w, in);
}

}  // namespace

// With an offset of 10 and a step of 50, an amount of 60 lies on a step and stays 60, while 85
// gives k = 1.5 and goes up to 110.
double table_step_top(double amount, double offset, double step) {
    double k = (amount - offset) / step;
    // Cuts k to a fixed number of decimals, so that a tiny excess from the division does not push
    // an amount lying on a step up to the next one.
    k = INT(kWageStepDecimals * k) / kWageStepDecimals;
    if (k == INT(k)) return offset + step * k;
    return offset + step * (INT(k) + 1);
}

// Filled by position, so the order must match the members of WageTaxInputs.
WageTaxInputs wage_tax_inputs_of(const PayrollCase& c) {
    return {c.taxable_wage, c.tax_class,        c.table_kind,         pay_period_of(c.pay_period_table),
            c.period_count, c.child_allowances, c.tax_free_allowance, c.age_relief,
            c.pension_payments};
}

// Stops before the relief and before the conversion to the pay period. The flag picks the wage
// from which neither age allowance was taken.
double annual_wage_tax(const WageTaxInputs& in, bool without_age_allowances) {
    NoTrace t;
    const SteppedWages w = stepped_wages(t, in);
    return annual_on(t, without_age_allowances ? w.without_allowances : w.with_allowances, in);
}

double period_wage_tax(const WageTaxInputs& in) {
    NoTrace t;
    return period_wage_tax_of(t, in);
}

// Flattened: the steps' calls inlined, so that no value of a case waits in memory across a call.
[[gnu::flatten]] void period_wage_taxes(std::span<const WageTaxInputs> in, std::span<double> out) {
    // The steps of period_wage_tax, each over a few cases before the next: a case's steps
    // wait on one another, the cases' do not, so the processor works on several at once.
    NoTrace nt;
    // Cases per batch and size of the two buffers; 70 cases run as 32, 32 and 6.
    constexpr std::size_t kStage = 32;
    SteppedWages w[kStage];
    // Holds the taxable income after the second loop and the yearly tax after the third, which
    // overwrites it in place.
    double t[kStage];
    for (std::size_t first = 0; first < in.size(); first += kStage) {
        const std::size_t n = std::min(kStage, in.size() - first);
        const WageTaxInputs* c = in.data() + first;
        for (std::size_t i = 0; i < n; ++i) w[i] = stepped_wages(nt, c[i]);
        for (std::size_t i = 0; i < n; ++i)
            t[i] = taxable_income(nt, less_class_deductions(nt, w[i].with_allowances, c[i].tax_class, c[i].table_kind),
                                  c[i].tax_class, c[i].child_allowances);
        for (std::size_t i = 0; i < n; ++i) t[i] = yearly_tax(nt, t[i], c[i].tax_class);
        // Needs both stepped wages of the case, so they are kept through the batch. The output
        // must have room for as many values as there are inputs.
        for (std::size_t i = 0; i < n; ++i) out[first + i] = relieved_period_tax(nt, t[i], w[i], c[i]);
    }
}

double period_wage_tax(const WageTaxInputs& in, Trace& t) { return period_wage_tax_of(t, in); }

// Fills one table row for a single wage. The class and child allowances in the input are not read;
// the row runs through its own. The stepped wages don't depend on either, so they are computed
// once.
void wage_tax_row(const WageTaxInputs& in, WageTaxRow& out) {
    NoTrace t;
    const SteppedWages w = stepped_wages(t, in);
    // Without age allowances in the wage both passes of the relief see the same wage.
    const bool one_wage = same_bits(w.with_allowances, w.without_allowances);
    struct Class {
        double less0, less1;  // the stepped wages less the class's flat deductions
    };
    // Indexed by the class number itself, so entry 0 stays unused.
    std::array<Class, 7> classes{};
    for (int k = 1; k <= 6; ++k) {
        classes[k].less0 = less_class_deductions(t, w.with_allowances, k, in.table_kind);
        classes[k].less1 = one_wage ? classes[k].less0 : less_class_deductions(t, w.without_allowances, k, in.table_kind);
    }
    // Starts from the prepared deductions and takes the remaining steps of period_wage_tax for one
    // class and number of children. The step name is empty because the plain tracer ignores names.
    const auto tax = [&](double tax_class, double children) {
        const Class& k = classes[static_cast<int>(tax_class)];
        const double t0 = yearly_tax(t, taxable_income(t, k.less0, tax_class, children), tax_class);
        return of_the_period(t,
                             relieved(t, t0, tax_class, in.table_kind,
                                      [&] {
                                          return std::pair{
                                              one_wage ? t0
                                                       : yearly_tax(t, taxable_income(t, k.less1, tax_class, children),
                                                                    tax_class),
                                              ""};
                                      }),
                             in.pay_period, in.period_count);
    };

    std::size_t i = 0;
    for (double tax_class : kTableChildlessClasses) out[i++] = tax(tax_class, 0);
    for (double tax_class = 1; tax_class <= 4; ++tax_class) {
        for (double children : kTableChildAllowances) {
            // Class IV halves the child allowance: with the taxable income of class I at half
            // the allowances it has that class's tax too (same tariff, same relief).
            if (tax_class == 4 && (children == 1 || children == 2 || children == 3)) {
                const Class& iv = classes[4];
                const Class& one = classes[1];
                // Both passes must agree bit for bit, since the relief may use either income. If
                // they don't, the tax is computed as usual.
                if (same_bits(taxable_income(t, iv.less0, 4, children), taxable_income(t, one.less0, 1, children / 2)) &&
                    same_bits(taxable_income(t, iv.less1, 4, children), taxable_income(t, one.less1, 1, children / 2))) {
                    out[i++] = out[4 + static_cast<std::size_t>(children) - 1];  // class I at children / 2
                    continue;
                }
            }
            out[i++] = tax(tax_class, children);
        }
    }
}

}  // namespace payroll
