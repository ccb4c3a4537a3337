// Employee shares of health, pension, unemployment and care insurance; Arbeitskammer.
#include "payroll/payroll.h"
#include "payroll/rounding.h"
#include "payroll/law.h"
#include "payroll/trace.h"

namespace payroll {

using namespace detail;
using namespace law;

namespace {

// Works out an employee's insurance shares and chamber contribution for one pay period and stores
// them in the PayrollCase. Each insurance goes from period ceiling to contribution base to rounded
// share, and the two ceilings are kept in the case because a later branch reads them again. The
// calculations are templates over the tracer, so the plain and the traced entry points run the
// same arithmetic. The insurable wage, the pay period and the insured flags must be set in the
// case beforehand; the chamber step uses no result of the insurance step.
constexpr const char* kHealthCeilingNames[] = {"", "health_ceiling_month", "health_ceiling_day", "health_ceiling_week",
                                               "health_ceiling_year"};
// Both ceiling name arrays are indexed by the numeric value of PayPeriod, so their order must
// follow that enum: empty for no period, then month, day, week, year.
constexpr const char* kPensionCeilingNames[] = {"", "pension_ceiling_month", "pension_ceiling_day",
                                                "pension_ceiling_week", "pension_ceiling_year"};
// Indexed by fund number less 1.
constexpr const char* kFundRateNames[] = {"fund_rate:1", "fund_rate:2", "fund_rate:3", "fund_rate:4", "fund_rate:5"};

// The ceiling of the period: the day's or week's times their count.
template <class T>
double ceiling_of(T& t, const char* name, const char* label, const char* figure, const char* yearly, double ceiling,
                  const PayPeriodRules& rules, double count) {
    auto s = t.step(name, label, trace::law(yearly));
    // No pay period has no ceiling (0); the plain calculation needs no test for it.
    auto c = T::on && !figure[0] ? s.constant(0) : s.law(ceiling, figure);
    // Only daily and weekly periods are multiplied: a weekly ceiling of 1365 DM with a count of 2
    // gives 2730 DM. For the others the count is ignored and not recorded as an input.
    return s.done(c * (rules.per_day_or_week ? s.input(count, "period_count") : s.constant(1)));
}

// The wage up to its ceiling; nothing when the case is not insured in that branch.
template <class T>
double contribution_base(T& t, const char* name, double wage, const char* ceiling_name, double ceiling, bool insured,
                         const char* not_insured) {
    // The law cited depends on the first letter of the ceiling's name alone; a name not starting
    // with 'h' is cited as the pension ceiling.
    auto s = t.step(name, "beitragspflichtiger Lohn, höchstens die Beitragsbemessungsgrenze",
                    trace::law(ceiling_name[0] == 'h' ? "health_ceiling_year" : "pension_ceiling_year"));
    // A base of 0 lets the callers run their rate formula without testing the insured flag again.
    if (!insured) {
        s.note(not_insured);
        return s.done(s.constant(0));
    }
    // With a ceiling of 5850 DM, a wage of 7000 gives 5850 and a wage of 4000 stays 4000.
    return s.done(s.min(s.input(wage, "insurable_wage"), s.ref(ceiling, ceiling_name)));
}

// Half of a total rate in percent, in the 1995 order: rate times base, halved, times factor.
template <class S, class V>
double half_rate_share(S& s, V rate, double base, const char* base_name) {
    // Keep the order of the operations: they are floating point, and another order can change the
    // last bits and so tip half_up the other way. A rate of 13.4 on a base of 4000 runs 53600,
    // 26800, then about 268 DM.
    return s.done(s.half_up(rate * s.ref(base, base_name) / s.law(kEmployeeHalf, "employee_half") *
                            s.own(kInsurancePercent, "insurance_percent")));
}

template <class T>
void social_insurance_of(T& t, PayrollCase& c, const MasterData& m) {
    const PayPeriod period = pay_period_of(c.pay_period_table);
    const PayPeriodRules& rules = rules_of(period);
    const int p = static_cast<int>(period);

    // Only funds 1 to 5 exist; any other choice counts as no health insurance.
    const double fund = c.fund_choice;
    // The fund is a double, so a value such as 2.5 also fails here. The test keeps the index fund
    // - 1 within 0 to 4 wherever it is used below.
    const bool has_fund = fund == 1 || fund == 2 || fund == 3 || fund == 4 || fund == 5;
    const double wage = c.insurable_wage;

    t.group("Krankenversicherung");
    // Must come before the care insurance, which caps its base with this stored ceiling.
    c.health_ceiling = ceiling_of(t, "health_ceiling", "Beitragsbemessungsgrenze der Kranken- und Pflegeversicherung",
                                  kHealthCeilingNames[p], "health_ceiling_year", rules.health_ceiling, rules, c.period_count);
    const double health_base = contribution_base(t, "health_base", wage, "health_ceiling", c.health_ceiling, has_fund,
                                                 "keine Krankenkasse");
    {
        auto s = t.step("health_contribution", "Krankenversicherung",
                        has_fund ? trace::setting(kFundRateNames[static_cast<int>(fund) - 1]) : trace::law("employee_half"));
        if (has_fund) {
            c.health_contribution = half_rate_share(
                s, s.setting(m.fund_rate[static_cast<int>(fund) - 1], kFundRateNames[static_cast<int>(fund) - 1]),
                health_base, "health_base");
        } else {
            // The contribution is set to 0 explicitly, so no amount from an earlier calculation
            // stays in the case.
            s.note("keine Krankenkasse");
            c.health_contribution = s.done(s.constant(0));
        }
    }

    t.group("Rentenversicherung");
    c.pension_ceiling = ceiling_of(t, "pension_ceiling", "Beitragsbemessungsgrenze der Renten- und Arbeitslosenversicherung",
                                   kPensionCeilingNames[p], "pension_ceiling_year", rules.pension_ceiling, rules, c.period_count);
    const double pension_base = contribution_base(t, "pension_base", wage, "pension_ceiling", c.pension_ceiling,
                                                  c.pension_insured != 0, "nicht rentenversichert");
    {
        // The share is already the employee's part, so nothing is halved here, unlike health and
        // care.
        auto s = t.step("pension_contribution", "Rentenversicherung", trace::law("pension_share"));
        c.pension_contribution =
            s.done(s.half_up(s.law(kPensionShare, "pension_share") * s.ref(pension_base, "pension_base")));
    }

    t.group("Arbeitslosenversicherung");
    // Shares the pension ceiling but has its own insured flag, so it can be due when the pension
    // contribution is 0.
    const double unemployment_base = contribution_base(t, "unemployment_base", wage, "pension_ceiling",
                                                       c.pension_ceiling, c.unemployment_insured != 0,
                                                       "nicht arbeitslosenversichert");
    {
        auto s = t.step("unemployment_contribution", "Arbeitslosenversicherung", trace::law("unemployment_share"));
        c.unemployment_contribution = s.done(
            s.half_up(s.law(kUnemploymentShare, "unemployment_share") * s.ref(unemployment_base, "unemployment_base")));
    }

    t.group("Pflegeversicherung");
    // Takes the health ceiling, yet depends on care_insured and not on the fund: a case without a
    // health fund can still pay care insurance.
    const double care_base = contribution_base(t, "care_base", wage, "health_ceiling", c.health_ceiling,
                                               c.care_insured != 0, "nicht pflegeversichert");
    auto s = t.step("care_contribution", "Pflegeversicherung", trace::setting("care_rate"));
    c.care_contribution = half_rate_share(s, s.setting(m.care_rate, "care_rate"), care_base, "care_base");
}

template <class T>
void chamber_of(T& t, PayrollCase& c, const MasterData& m) {
    t.group("Arbeitskammer");
    // The yearly table ends here with a contribution of 0, before threshold, rate or maximum are
    // looked at.
    if (pay_period_of(c.pay_period_table) == PayPeriod::year) {
        auto s = t.step("chamber_contribution", "Arbeitskammer", trace::setting("chamber_rate"));
        s.note("kein Beitrag nach der Jahrestabelle");
        c.chamber_contribution = s.done(s.constant(0));
        return;
    }
    double base;
    {
        auto s = t.step("chamber_base", "beitragspflichtiger Lohn ab der Schwelle", trace::setting("chamber_threshold"));
        // The threshold is a limit for the whole wage, not an allowance: with 2000 DM, a wage of
        // 1999.99 gives a base of 0 and a wage of 2000 gives the full 2000.
        if (m.chamber_threshold > c.insurable_wage) {
            s.note("Lohn unter der Schwelle");
            // The threshold decides the case but does not enter the result, so it is handed to the
            // step separately, here and in the other branch.
            s.setting(m.chamber_threshold, "chamber_threshold");
            base = s.done(s.constant(0));
        } else {
            s.setting(m.chamber_threshold, "chamber_threshold");
            base = s.done(s.input(c.insurable_wage, "insurable_wage"));
        }
    }
    auto s = t.step("chamber_contribution", "Arbeitskammer", trace::setting("chamber_rate"));
    // The product is cut down to whole pfennigs next, not rounded: a rate of 0.15 on 4005 DM gives
    // about 6.0075, of which 600 pfennigs remain.
    auto amount = s.setting(m.chamber_rate, "chamber_rate") * s.ref(base, "chamber_base") *
                  s.own(kChamberPercent, "chamber_percent");
    // Pfennigs times 0.010000000001, not divided by 100: the amount sits a trifle above.
    amount = s.own(kChamberPfennig, "chamber_pfennig") * s.floor(s.constant(100) * amount);
    // The maximum is applied after the pfennig cut, so a capped contribution equals the setting
    // itself, without the trifle on top.
    c.chamber_contribution = s.done(s.min(amount, s.setting(m.chamber_max, "chamber_max")));
}

}  // namespace

// The untraced form; its NoTrace object takes the tracer's place in the shared template.
void social_insurance_step(PayrollCase& c, const MasterData& m) {
    trace::NoTrace t;
    social_insurance_of(t, c, m);
}
void social_insurance_step(PayrollCase& c, const MasterData& m, trace::Trace& t) { social_insurance_of(t, c, m); }

void chamber_step(PayrollCase& c, const MasterData& m) {
    trace::NoTrace t;
    chamber_of(t, c, m);
}
void chamber_step(PayrollCase& c, const MasterData& m, trace::Trace& t) { chamber_of(t, c, m); }

}  // namespace payroll
