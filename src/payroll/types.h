#pragma once
// The case as the library takes and gives it: typed inputs, the result of a calculation and
// the errors it reports. Amounts are DM in doubles, exactly the values the 1995 program
// computed with; the selectors are enums holding the program's own numbers.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "export.h"
#include "refusals.h"
#include "results.h"
#include "settings.h"

namespace brixo95 {

// Which way a case is calculated: from its gross wage, or as the search for the gross wage
// that gives the wanted net wage.
enum class Direction { gross_to_net, net_to_gross };

// The Steuertabelle: 1 Monat, 2 Tag, 3 Woche, 4 Jahr; none gives no wage tax, surcharge,
// church tax or insurance.
enum class PayPeriod { none = 0, month = 1, day = 2, week = 3, year = 4 };

// Steuerklasse I to VI; none gives no wage tax, surcharge or church tax.
enum class TaxClass { none = 0, I = 1, II = 2, III = 3, IV = 4, V = 5, VI = 6 };

// Tabellenart: the general or the special table, each also without the low-tax relief.
enum class TableKind { allgemeine = 1, besondere = 2, allgemeine_ohne_entlastung = 3, besondere_ohne_entlastung = 4 };

// The health insurance fund of the settings; none pays no health insurance.
enum class Fund { none = 0, fund1 = 1, fund2 = 2, fund3 = 3, fund4 = 4, fund5 = 5 };

// The tariff of the income tax: any tariff class but 0, 3, 5 and 6 is the Grundtabelle
// (2, 4, 7, ...); 5 and 6 halve the income without stepping it (classes V and VI).
enum class Tariff { none = 0, grundtabelle = 1, splittingtabelle = 3, halved_unstepped = 5 };
constexpr Tariff tariff_of(double tariff_class) {
    if (tariff_class == 0) return Tariff::none;
    if (tariff_class == 3) return Tariff::splittingtabelle;
    if (tariff_class == 5 || tariff_class == 6) return Tariff::halved_unstepped;
    return Tariff::grundtabelle;
}

// One case. Without tax_class or gross_wage there is no case; a taxable or insurable wage
// not given takes over the one above it, as Enter on the form's untouched field does. In
// net to gross gross_wage is the wanted net wage and the two others are not read.
struct Inputs {
    Direction direction = Direction::gross_to_net;
    PayPeriod pay_period = PayPeriod::month;  // Steuertabelle
    double period_count = 0;                  // days or weeks the wages cover (day and week tables); 0 counts as 1
    TableKind table_kind = TableKind::allgemeine;
    Fund fund = Fund::fund1;
    bool pension_insured = true;
    bool unemployment_insured = true;
    bool care_insured = true;
    bool church_taxable = true;
    bool age_relief = false;                  // Altersentlastungsbetrag
    std::optional<TaxClass> tax_class;
    double child_allowances = 0;              // Kinderfreibeträge, 0 to 12 in halves
    double tax_free_allowance = 0;            // Freibetrag of one period; a negative one counts as 0
    double pension_payments = 0;              // Versorgungsbezüge in the wage; a negative one counts as 0
    std::optional<double> gross_wage;         // Bruttolohn of the pay period (all days or weeks)
    std::optional<double> taxable_wage;       // wage subject to wage tax
    std::optional<double> insurable_wage;     // wage subject to social insurance and Arbeitskammer
    double deduction_or_addition = 0;         // Abzug (negative) or Zuzahlung
};

// How a calculation ended.
enum class End {
    computed,  // gross to net: one pass
    matched,   // net to gross: found_gross gives the wanted net wage
    no_match,  // net to gross: the search gave up; the figures are those of its last trial
};

// DM of the pay period.
struct Result {
    End end = End::computed;
    // The amounts of results.h, in its order: wage_tax, ..., net_wage, payout, then the
    // employer's employer_health_contribution, ..., employer_total_cost.
#define BRIXO95_RESULT_MEMBER(name, label, heading, on_request) double name = 0;
    BRIXO95_RESULTS(BRIXO95_RESULT_MEMBER)
#undef BRIXO95_RESULT_MEMBER
    // The wages the figures were computed from: the given ones, or those of the search's
    // (last) trial; gross_wage is then the found gross.
    double gross_wage = 0;
    double taxable_wage = 0;
    double insurable_wage = 0;
    // Net to gross: the gross wage found (or of the last trial) and the trials run.
    double found_gross = 0;
    int trials = 0;
};

// The savings window of the company pension comparison, DM of the pay period, in the order
// of Direkt.dat: the contribution, the taxes without and with it and their difference, the
// payouts without and with it, the flat taxes on the contribution and the payouts'
// difference.
struct Savings {
    double contribution;
    double taxes_without, taxes_with, tax_advantage;
    double payout_without, payout_with, flat_taxes, payout_difference;
    double effective_cost() const { return payout_difference + flat_taxes; }
};

// Called after every trial of a calculation (the single one of gross to net), with the
// figures of that trial.
using TrialObserver = std::function<void(const Result&)>;

// A value or a file the library cannot take, with the reason in plain words.
class BRIXO95_API Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A refused input: the field's name, the refusal's code and parameters, and its words as
// the command line says them (words() of the refusal gives them in German).
class BRIXO95_API InputError : public Error {
public:
    explicit InputError(Refusal refusal)
        : Error(refusal.input + ": " + words(refusal, Language::english)),
          refusal_(std::move(refusal)),
          message_(what() + refusal_.input.size() + 2) {}
    const std::string& field() const { return refusal_.input; }
    const std::string& message() const { return message_; }
    const Refusal& refusal() const { return refusal_; }

private:
    Refusal refusal_;
    std::string message_;
};

}  // namespace brixo95
