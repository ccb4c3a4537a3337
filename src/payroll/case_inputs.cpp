/*
 * Keeps the seventeen numeric inputs in one compile-time table and settles a whole case against
 * it. settle_case_inputs expands into one settle_input per row, run in table order on the same
 * record; each tests its value, adjusts it and may fill it from a wage settled just before.
 * Refusals are gathered as bits numbered by row, the same numbering callers use to say which
 * inputs were given. A second table, derived from the first, shows the rows to library users
 * without the member pointers, so a limit is changed in one place.
 */
#include "payroll/case_inputs.h"

#include <array>
#include <utility>

#include "payroll/pay_period.h"
#include "payroll/refusals.h"
#include "payroll/schema.h"

namespace payroll {
namespace {

// With infinite limits and step 0 every number passes, infinities included. NaN is still refused,
// because both comparisons in Accepted fail for it.
constexpr double kAll = std::numeric_limits<double>::infinity();
constexpr Accepted kAnyValue{-kAll, kAll, 0};
constexpr Accepted kFlag{0, 1, 1};
// Bounded only above, so negative amounts are accepted; deduction_or_addition needs them.
constexpr Accepted kUpToLimit{-kAll, 20000000, 0};
constexpr EntryLimits kDigit{2, 1};
constexpr EntryLimits kAmount{11, 7};
constexpr const char* kDm = "DM of the pay period";
constexpr const char* kChoice = "choice";
constexpr const char* kYesNo = "0 or 1";

using C = PayrollCase;
constexpr std::array<CaseInput, 17> kInputs{{
    {"pay_period_table", &C::pay_period_table, {0, 4, 1}, kDigit, kChoice, "Steuertabelle",
     "Steuertabelle|Lohnzahlungszeitraum|Zahlungszeitraum|Lohnsteuertabelle"},
    {"period_count", &C::period_count, kAnyValue, {3, 2}, "days or weeks", "Tage/Wochen",
     "Tage/Wochen|Tage|Wochen|Anzahl Tage|Anzahl Wochen|Anzahl Tage/Wochen"},
    {"table_kind", &C::table_kind, {1, 4, 1}, kDigit, kChoice, "Tabellenart",
     "Tabellenart|Steuertabellenart"},
    {"fund_choice", &C::fund_choice, {0, 5, 1}, kDigit, kChoice, "Krankenkasse",
     "Krankenkasse|Kasse"},
    {"pension_insured", &C::pension_insured, kFlag, kDigit, kYesNo, "Rentenversich.pfl.",
     "Rentenversich.pfl.|Rentenversicherungspflicht|rentenversicherungspflichtig|RV-Pflicht"},
    {"unemployment_insured", &C::unemployment_insured, kFlag, kDigit, kYesNo, "Arb.l.versich.pfl.",
     "Arb.l.versich.pfl.|Arbeitslosenversicherungspflicht|arbeitslosenversicherungspflichtig|AV-Pflicht"},
    {"care_insured", &C::care_insured, kFlag, kDigit, kYesNo, "Pflegeversich.pfl.",
     "Pflegeversich.pfl.|Pflegeversicherungspflicht|pflegeversicherungspflichtig|PV-Pflicht"},
    {"church_taxable", &C::church_taxable, kFlag, kDigit, kYesNo, "Kirchensteuerpfl.",
     "Kirchensteuerpfl.|Kirchensteuer|Kirchensteuerpflicht|kirchensteuerpflichtig|KiSt|KiSt-Pflicht"},
    {"age_relief", &C::age_relief, kFlag, kDigit, kYesNo, "Altersentl.betrag",
     "Altersentl.betrag|Altersentlastung|Altersentlastungsbetrag"},
    {"tax_class", &C::tax_class, {0, 6, 1}, kDigit, kChoice, "Steuerklasse",
     "Steuerklasse|StKl|Lohnsteuerklasse"},
    {"child_allowances", &C::child_allowances, {0, 12, 0.5}, {5, 2}, "child allowances", "Kinderfreibeträge",
     "Kinderfreibeträge|Kinderfreibetrag|Zahl der Kinderfreibeträge|Anzahl Kinderfreibeträge|KFB"},
    {"tax_free_allowance", &C::tax_free_allowance, kAnyValue, kAmount, kDm, "Freibetrag",
     "Freibetrag|Steuerfreibetrag|Lohnsteuerfreibetrag"},
    {"pension_payments", &C::pension_payments, kAnyValue, kAmount, kDm, "Versorgungsbezüge",
     "Versorgungsbezüge|Versorgungsbezug"},
    {"gross_wage", &C::gross_wage, kAnyValue, kAmount, kDm, "BRUTTOLOHN",
     "BRUTTOLOHN|Brutto|Bruttoarbeitslohn|Bruttogehalt"},
    {"taxable_wage", &C::taxable_wage, kUpToLimit, kAmount, kDm, "Steuerpflichtig",
     "Steuerpflichtig|steuerpflichtiger Lohn|steuerpflichtiger Arbeitslohn|Steuerbrutto"},
    {"insurable_wage", &C::insurable_wage, kUpToLimit, kAmount, kDm, "Sozialvers.pfl.",
     "Sozialvers.pfl.|sozialversicherungspflichtig|sozialversicherungspflichtiger Lohn|SV-Brutto"},
    {"deduction_or_addition", &C::deduction_or_addition, kUpToLimit, kAmount, kDm, "Abzug/Zuzahlung",
     "Abzug/Zuzahlung|Abzug|Zuzahlung|Abzug oder Zuzahlung"},
}};
// given_input shifts a 1 by the row index, and a shift by the full width of the type or more is
// undefined. Seventeen rows use bits 0 to 16.
static_assert(kInputs.size() <= 8 * sizeof(GivenInputs), "one bit of GivenInputs per input");

// The same table as the library shows it, without the form's record.
constexpr auto kFields = [] {
    // Filled index by index, so row k here is row k of kInputs.
    std::array<brixo95::InputField, kInputs.size()> fields{};
    for (std::size_t k = 0; k < kInputs.size(); ++k)
        fields[k] = {kInputs[k].name, kInputs[k].accepted, kInputs[k].entry, kInputs[k].unit, kInputs[k].label,
                     kInputs[k].names};
    return fields;
}();

}  // namespace

std::span<const CaseInput> case_inputs() { return kInputs; }

// Compares the exact code name, such as "gross_wage"; labels and column headings are not searched.
const CaseInput* find_case_input(std::string_view name) {
    for (const CaseInput& in : kInputs)
        if (name == in.name) return &in;
    return nullptr;
}

const CaseInput* find_case_input(double PayrollCase::*member) {
    for (const CaseInput& in : kInputs)
        if (member == in.member) return &in;
    return nullptr;
}

namespace {

// Meant for values that have passed the range test. Members not named here come back unchanged, so
// a negative deduction_or_addition keeps its sign.
double adjusted(double PayrollCase::*member, double value) {
    if (member == &C::period_count && value == 0) return 1;
    if ((member == &C::tax_free_allowance || member == &C::pension_payments) && value < 0)
        return 0;
    return value;
}

// One input's test and adjustment. A step of its own for each input, its field and rule
// known when it is compiled: every case of a batch runs all of them.
template <std::size_t k>
void settle_input(PayrollCase& c, GivenInputs given, bool counts_days, bool net_to_gross, GivenInputs& refused) {
    constexpr const CaseInput& in = kInputs[k];
    // With a table that does not count days or weeks, the count is neither tested nor changed, so
    // it cannot cause a refusal.
    if (in.member == &C::period_count && !counts_days) return;
    const bool searched = in.member == &C::taxable_wage || in.member == &C::insurable_wage;
    if (searched && net_to_gross) return;  // the search sets these itself
    double& value = c.*in.member;
    // The test comes before the question whether the input was given, so a field left out is
    // tested with the value it holds. Returning here skips both adjustment and takeover.
    if (!in.accepted(value)) {
        refused |= given_input(k);
        return;
    }
    value = adjusted(in.member, value);
    const bool was_given = (given & given_input(k)) != 0;
    // Reads the gross wage settled one row earlier. With only a gross of 5000 given, taxable
    // becomes 5000 and then insurable too; with a taxable wage of 4500 also given, insurable
    // becomes 4500.
    if (!was_given && in.member == &C::taxable_wage) value = c.gross_wage;
    if (!was_given && in.member == &C::insurable_wage) value = c.taxable_wage;
}

}  // namespace

double adjusted_case_input(double PayrollCase::*member, double value) { return adjusted(member, value); }

// The comma fold runs the rows strictly from first to last, which the wage takeover relies on. A
// refusal does not stop the later rows, so one call reports them all.
GivenInputs settle_case_inputs(PayrollCase& c, GivenInputs given) {
    GivenInputs refused = 0;
    const bool net_to_gross = c.direction == Direction::net_to_gross;
    // No test or adjustment changes the pay period.
    const bool counts_days = rules_of(pay_period_of(c.pay_period_table)).per_day_or_week;
    // From the top of the form down: a wage not given takes over the one above it.
    [&]<std::size_t... k>(std::index_sequence<k...>) {
        (settle_input<k>(c, given, counts_days, net_to_gross, refused), ...);
    }(std::make_index_sequence<kInputs.size()>{});
    // A tax class of 7 (row 9) and a pension_insured of 2 (row 4) together return 512 + 16 = 528.
    return refused;
}

}  // namespace payroll

namespace brixo95 {

std::string Accepted::rule() const { return rule_words(*this, Language::english); }

// The span covers static data and stays valid for the whole run; its order is that of case_inputs.
std::span<const InputField> input_fields() { return payroll::kFields; }

}  // namespace brixo95
