#pragma once
// The results of a case, one line each, in the order of the result sheet: the name, the
// German label as the sheet words it, and whether a face shows the result only when asked
// for it (false: every face shows it). Result's amounts, the schema's result fields, the
// form record's figures and the sheet's column are all made from this list; the form's
// record (PayrollCase) keeps each result under the same name.
//
// BRIXO95_RESULTS(X) calls X(name, label, on_request) for each result.
#define BRIXO95_RESULTS(X)                                          \
    X(wage_tax, "Lohnsteuer", false)                                \
    X(solidarity_surcharge, "Solidaritätszuschlag", false)          \
    X(church_tax, "Kirchensteuer", false)                           \
    X(health_contribution, "Krankenversicherung", false)            \
    X(pension_contribution, "Rentenversicherung", false)            \
    X(unemployment_contribution, "Arbeitslosenversicherung", false) \
    X(care_contribution, "Pflegeversicherung", false)               \
    X(chamber_contribution, "Arbeitskammer", false)                 \
    X(net_wage, "Nettolohn", false)                                 \
    X(payout, "Auszahlung", false)
