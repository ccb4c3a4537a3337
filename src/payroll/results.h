#pragma once
// The results of a case, one line each, in the order of the result sheet: the name, the
// German label as the sheet words it, the German column heading (never a name of an input,
// so that German output read back in is not taken for inputs), and whether a face shows the
// result only when asked for it (false: every face shows it). Result's amounts, the schema's result fields, the
// form record's figures and the sheet's column are all made from this list; the form's
// record (PayrollCase) keeps each result under the same name.
//
// The results shown only on request follow all the others: the employer's shares of the four
// insurances and the employer's total cost (the gross wage and those shares).
//
// BRIXO95_RESULTS(X) calls X(name, label, heading, on_request) for each result.
#define BRIXO95_RESULTS(X)                                                           \
    X(wage_tax, "Lohnsteuer", "Lohnsteuer", false)                                   \
    X(solidarity_surcharge, "Solidaritätszuschlag", "Solidaritätszuschlag", false)   \
    X(church_tax, "Kirchensteuer", "Kirchensteuer (Betrag)", false)                  \
    X(health_contribution, "Krankenversicherung", "KV-Beitrag", false)               \
    X(pension_contribution, "Rentenversicherung", "RV-Beitrag", false)               \
    X(unemployment_contribution, "Arbeitslosenversicherung", "AV-Beitrag", false)    \
    X(care_contribution, "Pflegeversicherung", "PV-Beitrag", false)                  \
    X(chamber_contribution, "Arbeitskammer", "Arbeitskammer-Beitrag", false)         \
    X(net_wage, "Nettolohn", "Nettolohn", false)                                     \
    X(payout, "Auszahlung", "Auszahlung", false)                                     \
    X(employer_health_contribution, "Arbeitgeberanteil Krankenversicherung", "AG-Anteil KV", true) \
    X(employer_pension_contribution, "Arbeitgeberanteil Rentenversicherung", "AG-Anteil RV", true) \
    X(employer_unemployment_contribution, "Arbeitgeberanteil Arbeitslosenversicherung", "AG-Anteil AV", true) \
    X(employer_care_contribution, "Arbeitgeberanteil Pflegeversicherung", "AG-Anteil PV", true) \
    X(employer_total_cost, "Gesamtkosten des Arbeitgebers", "Gesamtkosten AG", true)
