// Einkommensteuertarif 1995.
#include "payroll/payroll.h"
#include "payroll/rounding.h"
#include "payroll/law.h"
#include "payroll/trace.h"

namespace payroll {

using detail::INT;
using namespace law;

// The income is halved for some classes, stepped down, matched to a zone and put through that
// zone's formula; a halved income's tax is doubled again at the end. Each step is named, because
// later steps refer to it by that name. The same body serves the plain and the recorded
// calculation.
template <class T>
TariffResult tariff_tax(T& t, const TariffInputs& in, const char* income_name) {
    const double income = in.income, tariff_class = in.tariff_class;
    // With a name the income points back to the caller's step; with a null name it is recorded as
    // an input of its own.
    const auto income_operand = [&](auto& s) {
        return income_name ? s.ref(income, income_name) : s.input(income, "income");
    };
    if (tariff_class == 0) {
        auto s = t.step("tariff_tax", "Einkommensteuer nach Tarif", trace::own());
        s.note("keine Steuer ohne Steuerklasse");
        return {s.done(s.constant(0)), 0};
    }

    // Class 3 halves and steps, 5 and 6 halve without stepping, and other nonzero classes step the
    // whole income.
    const bool halved = tariff_class == 3 || tariff_class == 5 || tariff_class == 6;
    const bool unstepped = tariff_class == 5 || tariff_class == 6;
    double x, stepped;
    {
        auto s = t.step("tariff_income", halved ? "Hälfte des Einkommens" : "Einkommen nach Tarif",
                        trace::law(halved ? "splitting_factor" : "tariff_step"));
        x = halved ? s.done(income_operand(s) / s.law(kSplittingFactor, "splitting_factor")) : s.done(income_operand(s));
    }
    {
        auto s = t.step("tariff_stepped_income", "auf volle 54 DM abgerundet", trace::law("tariff_step"));
        if (unstepped) {
            s.note("ohne Abrundung in Steuerklasse V und VI");
            stepped = s.done(s.ref(x, "tariff_income"));
        } else {
            // With a step of 54, an income of 20,000 becomes 370 x 54 = 19,980.
            stepped = s.done(s.step_down(s.ref(x, "tariff_income"), s.law(kTariffStep, "tariff_step")));
        }
    }

    // The zone limits overlap by one DM and are tested on x in this order, so the later
    // zone wins inside an overlap; the formulas take the stepped income.
    double zone;
    {
        auto s = t.step("tariff_zone", "Tarifzone", trace::law("zero_zone_to"), false);
        // The bounds are passed as operands for the record and again to tariff_zone, which finds
        // the number; the plain step just returns that number. Both lists must stay the same.
        zone = s.done(s.zone(s.ref(x, "tariff_income"),
                             {s.law(kZeroZoneTo, "zero_zone_to"), s.law(kProgressiveZoneFrom, "progressive_zone_from"),
                              s.law(kLowerZoneTo, "lower_zone_to"), s.law(kUpperZoneFrom, "upper_zone_from")},
                             trace::tariff_zone(x, kZeroZoneTo, kProgressiveZoneFrom, kLowerZoneTo, kUpperZoneFrom)));
    }
    double y = 0, p = 0;
    if (zone == 2) {
        {
            auto s = t.step("tariff_y", "y: Zehntausendstel des Einkommens über 8.100 DM",
                            trace::law("progressive_base"), false);
            // A stepped income of 18,090 gives y = (18,090 - 8,100) / 10,000 = 0.999.
            y = s.done((s.ref(stepped, "tariff_stepped_income") - s.law(kProgressiveBase, "progressive_base")) /
                       s.law(kProgressiveScale, "progressive_scale"));
        }
        auto s = t.step("tariff_p", "151,94 × y, auf drei Stellen abgeschnitten", trace::law("progressive_decimals"),
                        false);
        // For y = 0.999 the product 151.78806 is cut to 151.788.
        p = s.done(s.floor(s.law(kProgressiveQuadratic, "progressive_quadratic") * s.ref(y, "tariff_y") *
                           s.law(kProgressiveDecimals, "progressive_decimals")) /
                   s.law(kProgressiveDecimals, "progressive_decimals"));
    }
    // Indexed by the zone number, so the order must follow zones 0 to 3.
    static constexpr const char* kZoneSource[] = {"zero_zone_to", "lower_zone_rate", "progressive_quadratic",
                                                  "upper_zone_rate"};
    auto s = t.step("tariff_tax", halved ? "Einkommensteuer (Splittingverfahren)" : "Einkommensteuer nach Tarif",
                    trace::law(kZoneSource[static_cast<int>(zone)]));
    if (zone == 0) s.note("bis zum Grundfreibetrag keine Steuer");
    // The chosen branch alone runs, so the record holds that zone's operations and no others.
    auto tax =
        zone == 1 ? s.floor(s.law(kLowerZoneRate, "lower_zone_rate") * s.ref(stepped, "tariff_stepped_income")) -
                        s.law(kLowerZoneDeduction, "lower_zone_deduction")
        : zone == 2 ? s.floor((s.ref(p, "tariff_p") + s.law(kProgressiveLinear, "progressive_linear")) *
                                  s.ref(y, "tariff_y") +
                              s.law(kProgressiveConstant, "progressive_constant"))
        : zone == 3 ? s.floor(s.law(kUpperZoneRate, "upper_zone_rate") * s.ref(stepped, "tariff_stepped_income")) -
                          s.law(kUpperZoneDeduction, "upper_zone_deduction")
                    : s.constant(0);
    // Doubling follows the rounding: a half taxed at 1,234 DM gives 2,468 DM.
    if (halved) tax = s.law(kSplittingFactor, "splitting_factor") * tax;
    // The stepped income goes back as the tariff used it, so for halved classes it is that of the
    // half.
    return {s.done(s.max(tax, s.constant(0))), stepped};
}

template TariffResult tariff_tax(trace::NoTrace&, const TariffInputs&, const char*);
template TariffResult tariff_tax(trace::Trace&, const TariffInputs&, const char*);

TariffResult tariff_tax(const TariffInputs& in) {
    trace::NoTrace t;
    return tariff_tax(t, in, nullptr);
}

}  // namespace payroll
