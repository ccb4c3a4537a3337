// Solidaritätszuschlag and Kirchensteuer.
#include "payroll/payroll.h"
#include "payroll/rounding.h"
#include "payroll/law.h"
#include "payroll/trace.h"

namespace payroll {

using namespace detail;
using namespace law;

namespace {

// The law table's names of the figures kPayPeriodRules holds, by PayPeriod.
constexpr const char* kSurchargeLimitNames[] = {"", "surcharge_limit_month", "surcharge_limit_day",
                                                "surcharge_limit_week", "surcharge_limit_year"};
// Indexed by the PayPeriod value like the tables beside it, so the order must follow the enum; the
// empty first entry stands for a period without a figure.
constexpr const char* kSurchargeLimitNamesClassIII[] = {
    "", "surcharge_limit_month_class_iii", "surcharge_limit_day_class_iii", "surcharge_limit_week_class_iii",
    "surcharge_limit_year_class_iii"};
constexpr const char* kChurchChildReductionNames[] = {"", "church_child_reduction_month", "church_child_reduction_day",
                                                      "church_child_reduction_week", "church_child_reduction_year"};

template <class T>
double solidarity_surcharge_of(T& t, const SurchargeInputs& in) {
    t.group("Solidaritätszuschlag");
    const PayPeriodRules& rules = rules_of(in.pay_period);
    const int period = static_cast<int>(in.pay_period);
    double limit;
    {
        auto s = t.step("surcharge_limit", "Freigrenze", trace::law("surcharge_limit_year"));
        // No pay period has no limit (0); the plain calculation needs no test for it.
        auto l = T::on && in.pay_period == PayPeriod::none ? s.constant(0)
                 : in.tax_class == 3 ? s.law(rules.surcharge_limit_class_iii, kSurchargeLimitNamesClassIII[period])
                                     : s.law(rules.surcharge_limit, kSurchargeLimitNames[period]);
        // For days and weeks the table holds the limit of a single one, so three weeks have three
        // times the weekly limit.
        if (rules.per_day_or_week) l = l * s.input(in.period_count, "period_count");
        limit = s.done(l);
    }
    double full;
    {
        auto s = t.step("surcharge_full", "7,5 % der Lohnsteuer", trace::law("surcharge_rate"));
        // A tax exactly at the limit still bears no surcharge.
        if (in.wage_tax > limit) {
            full = s.done(s.law(kSurchargeRate, "surcharge_rate") * s.ref(in.wage_tax, in.tax_step));
        } else {
            s.note("Lohnsteuer nicht über der Freigrenze");
            full = s.done(s.constant(0));
        }
    }
    auto s = t.step("solidarity_surcharge", "Solidaritätszuschlag", trace::law("surcharge_phase_in_rate"));
    // Held at 0 because a negative excess would win the min below and turn the surcharge negative.
    const auto excess = s.max(s.ref(in.wage_tax, in.tax_step) - s.ref(limit, "surcharge_limit"), s.constant(0));
    // phase-in above the limit: at most 20 % of the excess
    return s.done(s.pfennig_down(
        s.min(s.ref(full, "surcharge_full"), s.law(kSurchargePhaseInRate, "surcharge_phase_in_rate") * excess)));
}

// Works out the child reduction first, then takes the church tax rate on the wage tax less that
// reduction, and leaves both in the case. The wage tax must already be in c.wage_tax. With a tax
// of 500 DM, a reduction of 50 and a rate of 9 percent, the church tax is 40.50.
template <class T>
void church_tax_of(T& t, PayrollCase& c, const MasterData& m) {
    t.group("Kirchensteuer");
    // Cleared before the early return, so a case used again without church tax keeps no reduction
    // from an earlier run.
    c.church_child_reduction = 0;
    if (c.church_taxable == 0) {
        auto s = t.step("church_tax", "Kirchensteuer", trace::setting("church_tax_rate"));
        s.note("nicht kirchensteuerpflichtig");
        c.church_tax = s.done(s.constant(0));
        return;
    }
    {
        auto s = t.step("church_child_reduction", "Ermäßigung für Kinderfreibeträge",
                        trace::own("church_child_reduction_year"));
        if (!is_class_v_or_vi(c.tax_class)) {
            const PayPeriod period = pay_period_of(c.pay_period_table);
            const PayPeriodRules& rules = rules_of(period);
            auto reduction = (T::on && period == PayPeriod::none
                                  ? s.constant(0)
                                  : s.law(rules.church_child_reduction,
                                          kChurchChildReductionNames[static_cast<int>(period)])) *
                             s.input(c.child_allowances, "child_allowances");
            // The class IV division and the rounding come after this, so the reduction is rounded
            // down once, on the whole period's amount, and not per day or week.
            if (rules.per_day_or_week) reduction = reduction * s.input(c.period_count, "period_count");
            if (c.tax_class == 4)
                reduction = reduction /
                            s.law(kChurchChildReductionClassIVDivisor, "church_child_reduction_class_iv_divisor");
            c.church_child_reduction = s.done(s.pfennig_down(reduction));
        } else {
            s.note("entfällt in Steuerklasse V und VI");
            c.church_child_reduction = s.done(s.constant(0));
        }
    }
    // A reduction larger than the wage tax makes the base negative; positive_part then turns the
    // result into 0, so no church tax is paid back.
    auto s = t.step("church_tax", "Kirchensteuer", trace::setting("church_tax_rate"));
    // A zero rate times a negative base leaves -0, which the amount mask would show as -0.00.
    c.church_tax = s.done(s.positive_part(s.pfennig_down(
        s.setting(m.church_tax_rate, "church_tax_rate") *
        (s.ref(c.wage_tax, "wage_tax") - s.ref(c.church_child_reduction, "church_child_reduction")) *
        s.own(kChurchTaxPercent, "church_tax_percent"))));
}

}  // namespace

double solidarity_surcharge(const SurchargeInputs& in) {
    trace::NoTrace t;
    return solidarity_surcharge_of(t, in);
}
double solidarity_surcharge(const SurchargeInputs& in, trace::Trace& t) { return solidarity_surcharge_of(t, in); }

// Changes only church_child_reduction and church_tax in the case.
void church_tax_step(PayrollCase& c, const MasterData& m) {
    trace::NoTrace t;
    church_tax_of(t, c, m);
}
void church_tax_step(PayrollCase& c, const MasterData& m, trace::Trace& t) { church_tax_of(t, c, m); }

}  // namespace payroll
