#pragma once
// The BRIXO 95 calculation library: the German payroll figures of 1995 to the pfennig,
// exactly as the 1995 program computed and printed them.
//
//   brixo95::Settings s = brixo95::read_settings("Stamm.dat");
//   auto out = brixo95::calculate_named(s, {{"tax_class", "1"}, {"gross_wage", "4000"}});
//   out["net_wage"] == "2364.63"
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "amount_text.h"
#include "export.h"
#include "proof.h"
#include "schema.h"
#include "setting_fields.h"
#include "settings.h"
#include "settings_file.h"
#include "types.h"

namespace brixo95 {

// The case computed from typed inputs: the form's checks and adjustments first (a value the
// form refuses throws InputError naming the field), then one pass or the net-to-gross
// search. A search that finds no gross wage ends as End::no_match. Nothing given is changed.
BRIXO95_API Result calculate(const Inputs& inputs, const Settings& settings, const TrialObserver& on_trial = {});

// The case from texts by name (the input names of input_fields() and "direction"), each
// read as the form's field reads it. Returns the names and texts of the columns
// `brixo95 calc` writes for that row: the ten amounts ("net_wage" -> "2364.63"), and with a
// direction given also found_gross and trials. Throws InputError with the field's name and
// calc's message for the first refused value, an unknown name, or a search without match.
BRIXO95_API std::map<std::string, std::string> calculate_named(const Settings& settings,
                                                               const std::map<std::string, std::string>& inputs);

// The proof of a case (Rechenweg): the result calculate gives, bit for bit, and the steps
// of its pass as the calculation took them; after a search, of its last trial, with the
// search's own steps. Refuses as calculate does.
BRIXO95_API CaseProof explain(const Inputs& inputs, const Settings& settings);
// The same by name, refusing as calculate_named does (a search without match too).
BRIXO95_API CaseProof explain_named(const Settings& settings, const std::map<std::string, std::string>& inputs);

// The search's refusal when no gross wage gives the wanted net wage, and its English words.
BRIXO95_API Refusal no_match_refusal(double wanted_net, int trials);
BRIXO95_API std::string no_match_message(double wanted_net, int trials);

// The yearly income tax and Solidaritätszuschlag of a taxable income (DM per year) by the
// Grundtabelle or the Splittingtabelle, as the income tax screen computes them; rate is
// both together in percent of the income. An income the screen's field cannot take (by
// its entry_text) throws InputError naming "income".
struct IncomeTax {
    double income = 0;  // as read
    double tax = 0;
    double solidarity_surcharge = 0;
    double rate = 0;
};
BRIXO95_API IncomeTax income_tax(double income, Tariff tariff = Tariff::grundtabelle);
// The same from the text of the income, read as the screen's field reads it in that reading
// (as a text, "80.000" is refused as ambiguous).
BRIXO95_API IncomeTax income_tax(std::string_view income, Tariff tariff = Tariff::grundtabelle,
                                 NumberReading reading = NumberReading::point);

// The proof of an income tax: the figures income_tax gives and the steps that made them.
struct IncomeTaxProof : Proof {
    IncomeTax result;
};
BRIXO95_API IncomeTaxProof explain_income_tax(std::string_view income, Tariff tariff = Tariff::grundtabelle,
                                              NumberReading reading = NumberReading::point);

// The company pension comparison (Direktversicherung) of a gross-to-net case: the case
// as it is, the case with the contribution taken out of its gross and taxable wage (and
// of its insurable wage unless the contribution is liable to social insurance), and the
// savings window's figures. A contribution the comparison's field refuses (above 4200,
// above the gross wage, negative) or a net-to-gross case throws InputError.
struct DirectInsurance {
    Result without, with;
    Savings savings;
};
BRIXO95_API DirectInsurance compare_direct_insurance(const Inputs& inputs, const Settings& settings,
                                                     double contribution, bool liable);

}  // namespace brixo95
