// The table of refusal words: every code in English (the command line's, the API's error,
// the library's) and in German (the screens', the page's, the API's message), as the
// program has always worded them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "payroll/brixo95.h"
#include "tables/table_records.h"

namespace {

using brixo95::EntryFault;
using brixo95::Language;
using brixo95::Refusal;
using brixo95::RefusalCode;

// One expected wording. Several rows may share a code, because the words also depend on the
// refusal's fault, rule, limit, input or text.
struct Words {
    const char* code;  // as the tables of cases name it
    Refusal refusal;
    const char* english;
    const char* german;
};

// Builds the refusal of a typed number. fault is what the screens' field check would name, and
// limit is the number the words quote, such as 11 characters or 7 places. Both are set after
// construction because the constructor calls here pass only code, input and text.
Refusal entry(RefusalCode code, const char* text, EntryFault fault = EntryFault::none, double limit = 0) {
    Refusal r(code, "gross_wage", text);
    r.fault = fault;
    r.limit = limit;
    return r;
}

// Builds a refusal that quotes a range, given as lowest value, highest value and step. {0, 12,
// 0.5} is worded "0 to 12 in steps of 0.5", {0, 6, 1} just "0 to 6", and a step of 0 stands for a
// range without steps. limit carries a further bound where the code needs one, such as 9000000 for
// a table's amount.
Refusal ruled(RefusalCode code, const char* input, const char* text, payroll::Accepted rule, double limit = 0) {
    Refusal r(code, input, text);
    r.rule = rule;
    r.limit = limit;
    return r;
}

// Marks an open end of a range. With -kAll below and a finite top the words say "at most", and
// with both ends open they say "any number".
constexpr double kAll = INFINITY;

// The strings are compared character by character, so a change of wording has to be made here as
// well. The two languages can part within one row: "1.2.3.4.5.6" is too long in English, while the
// German text names the second point, because the refusal carries the fault two_points.
const Words kWords[] = {
    {"not_a_number", entry(RefusalCode::not_a_number, "4e3"), "\"4e3\" is not a number",
     "Es sind nur numerische Zeichen zulässig"},
    // No digit: the screens name the field check's fault first.
    {"not_a_number", entry(RefusalCode::not_a_number, "--", EntryFault::misplaced_minus), "\"--\" is not a number",
     "Es ist nur 1 Minuszeichen am Anfang zulässig"},
    {"too_long", entry(RefusalCode::too_long, "1234567.8901", EntryFault::none, 11),
     "\"1234567.8901\" is longer than the form's field of 11 characters",
     "zu viele Vorkommastellen oder falsche Eingabe"},
    {"too_long", entry(RefusalCode::too_long, "1.2.3.4.5.6", EntryFault::two_points, 11),
     "\"1.2.3.4.5.6\" is longer than the form's field of 11 characters", "Nur 1 Komma kann eingegeben werden"},
    {"two_points", entry(RefusalCode::two_points, "1.2.3", EntryFault::two_points),
     "\"1.2.3\" has more than one decimal point", "Nur 1 Komma kann eingegeben werden"},
    {"misplaced_minus", entry(RefusalCode::misplaced_minus, "40-00", EntryFault::misplaced_minus),
     "\"40-00\" may have one minus sign, at the start", "Es ist nur 1 Minuszeichen am Anfang zulässig"},
    {"too_many_places", entry(RefusalCode::too_many_places, "10000000", EntryFault::too_many_places, 7),
     "\"10000000\" has more than 7 places before the point (a minus sign counts as one)",
     "zu viele Vorkommastellen oder falsche Eingabe"},
    {"not_accepted", ruled(RefusalCode::not_accepted, "tax_class", "7", {0, 6, 1}), "\"7\" is not accepted (0 to 6)",
     "Zulässig sind nur 0 bis 6"},
    {"not_accepted", ruled(RefusalCode::not_accepted, "church_taxable", "2", {0, 1, 1}),
     "\"2\" is not accepted (0 or 1)", "Zulässig sind nur 0 und 1"},
    {"not_accepted", ruled(RefusalCode::not_accepted, "child_allowances", "0.25", {0, 12, 0.5}),
     "\"0.25\" is not accepted (0 to 12 in steps of 0.5)", "Zulässig sind nur 0 bis 12 in Schritten von 0,5"},
    {"not_accepted", ruled(RefusalCode::not_accepted, "taxable_wage", "30000000", {-kAll, 20000000, 0}),
     "\"30000000\" is not accepted (at most 20000000)", "Zulässig sind höchstens 20000000"},
    {"not_accepted", ruled(RefusalCode::not_accepted, "gross_wage", "1", {-kAll, kAll, 0}),
     "\"1\" is not accepted (any number)", "Dieser Wert ist nicht zulässig"},
    // A range without steps, as the contribution's field has it: not "at most 4200".
    {"not_accepted", ruled(RefusalCode::not_accepted, "direct_insurance_contribution", "-1", {0, 4200, 0}),
     "\"-1\" is not accepted (0 to 4200)", "Zulässig sind nur 0 bis 4200"},
    {"not_given", Refusal(RefusalCode::not_given, "tax_class"), "no value given (every case needs one)",
     "Bitte die Steuerklasse eingeben"},
    {"not_given", Refusal(RefusalCode::not_given, "gross_wage"), "no value given (every case needs one)",
     "Bitte den Lohn eingeben"},
    {"direction", Refusal(RefusalCode::direction, "direction", "2"),
     "\"2\" is not accepted (0 gross to net, 1 net to gross)",
     "Zulässig sind nur 0 (Brutto ──> Netto) und 1 (Netto ──> Brutto)"},
    {"direction", Refusal(RefusalCode::direction, "direction", "x"),
     "\"x\" is not accepted (0 gross to net, 1 net to gross)", "Es sind nur numerische Zeichen zulässig"},
    {"no_input", Refusal(RefusalCode::no_input, "Steuerklasse"), "is no input of a case (tax_class, gross_wage, ...)",
     "Unbekannte oder doppelte Angabe"},
    {"no_income", Refusal(RefusalCode::no_income, "income", " "), "\" \" is no income", "Bitte das Einkommen eingeben"},
    {"no_value", Refusal(RefusalCode::no_value, "from"), "no value", "Bitte einen Wert eingeben"},
    {"no_table", ruled(RefusalCode::no_table, "table", "11", {1, 10, 1}), "\"11\" is no table (1 to 10)",
     "Zulässig sind nur 1 bis 10"},
    {"above_table_max", ruled(RefusalCode::above_table_max, "to", "9000001", {0, 0, 0}, 9000000),
     "\"9000001\" is above 9000000", "Zulässig sind höchstens 9000000"},
    {"contribution", ruled(RefusalCode::contribution, "direct_insurance_contribution", "-1", {0, 4200, 0}, 4000),
     "\"-1\" is not accepted (0 to 4200, and not above gross_wage)",
     "Zulässig sind 0 bis 4200 DM, höchstens der Bruttolohn"},
    {"net_to_gross_comparison", Refusal(RefusalCode::net_to_gross_comparison, "direction"),
     "the comparison is for gross to net only", "Bei Netto ──> Brutto gibt es keinen Vergleich"},
    {"no_match", brixo95::no_match_refusal(-100, 53),
     "no gross wage gives the net wage -100.00 (the search gave up after 53 trials)",
     "Kein Bruttolohn ergibt den Nettolohn -100,00 (Suche nach 53 Versuchen beendet)"},
    {"heading", ruled(RefusalCode::heading, "heading", "", {0, 0, 0}, 47),
     "at most 47 characters of code page 437 (no control characters)",
     "Höchstens 47 Zeichen, nur Zeichen des PC-Zeichensatzes"},
    {"heading_control_character", Refusal(RefusalCode::heading_control_character, "heading", "Lohn"),
     "\"Lohn\" holds a control character, which cannot be typed", "Steuerzeichen können nicht eingegeben werden"},
    {"heading_not_in_code_page", Refusal(RefusalCode::heading_not_in_code_page, "heading", "5 \u20ac"),
     "\"5 \u20ac\" holds a character that code page 437 does not have", "Nur Zeichen des PC-Zeichensatzes"},
    {"heading_too_long", ruled(RefusalCode::heading_too_long, "heading", "x", {0, 0, 0}, 47),
     "\"x\" is longer than the form's heading field of 47 characters", "Höchstens 47 Zeichen"},
    {"ambiguous_point", Refusal(RefusalCode::ambiguous_point, "gross_wage", " 4.000"),
     "\" 4.000\" is ambiguous: write 4000 or 4.0", "\" 4.000\" ist mehrdeutig: 4000 oder 4,0 schreiben"},
    {"ambiguous_point", Refusal(RefusalCode::ambiguous_point, "gross_wage", "-80.250"),
     "\"-80.250\" is ambiguous: write -80250 or -80.25", "\"-80.250\" ist mehrdeutig: -80250 oder -80,25 schreiben"},
    {"ambiguous_point", Refusal(RefusalCode::ambiguous_point, "gross_wage", "10.005"),
     "\"10.005\" is ambiguous: write 10005 or 10.0050", "\"10.005\" ist mehrdeutig: 10005 oder 10,0050 schreiben"},
    {"german_number", Refusal(RefusalCode::german_number, "gross_wage", "40.00"),
     "\"40.00\" is no number as German writes it: write 40,00; the comma is the decimal separator, points only "
     "group three digits (1.234,56)",
     "\"40.00\" ist keine Zahl in deutscher Schreibweise: 40,00 schreiben; das Komma trennt die Dezimalstellen, "
     "Punkte nur Dreiergruppen (1.234,56)"},
    {"german_number", Refusal(RefusalCode::german_number, "gross_wage", "1.23.456"),
     "\"1.23.456\" is no number as German writes it: the comma is the decimal separator, points only group three "
     "digits (1.234,56)",
     "\"1.23.456\" ist keine Zahl in deutscher Schreibweise: das Komma trennt die Dezimalstellen, Punkte nur "
     "Dreiergruppen (1.234,56)"},
    {"column_means_other", Refusal(RefusalCode::column_means_other, "church_taxable", "Konfession"),
     "the column \"Konfession\" names a denomination (ev, rk, -): give church_taxable (Kirchensteuerpflicht) 0 or 1",
     "Die Spalte \"Konfession\" nennt die Konfession (ev, rk, -): bitte Kirchensteuerpflicht 0 oder 1 angeben"},
    {"column_means_other", Refusal(RefusalCode::column_means_other, "child_allowances", "Anzahl Kinder"),
     "the column \"Anzahl Kinder\" gives a number of children, which is not a number of child allowances: give "
     "child_allowances (Zahl der Kinderfreibeträge)",
     "Die Spalte \"Anzahl Kinder\" gibt die Zahl der Kinder an, nicht die der Kinderfreibeträge: bitte Zahl der "
     "Kinderfreibeträge angeben"},
    {"setting_name", ruled(RefusalCode::setting_name, "fund_name", "Barmer GEK", {0, 0, 0}, 9),
     "\"Barmer GEK\" cannot be a fund's name: at most 9 characters of code page 437, no control character and no "
     "double quote (Stamm.dat could not keep it)",
     "Höchstens 9 Zeichen des PC-Zeichensatzes, ohne Anführungszeichen"},
    {"wrong_type", Refusal(RefusalCode::wrong_type, "tax_class", "null"),
     "null is no value (give a string or a number)", "Bitte eine Zahl eingeben"},
};

// Words every row in both languages and then checks that no code was left out.
TEST(RefusalWords, EveryCodeInEnglishAndGerman) {
    std::set<RefusalCode> worded;
    for (const Words& w : kWords) {
        // Names the code and the refused text in each failure message, since the code alone would
        // not tell which of several rows failed.
        SCOPED_TRACE(brixo95::code_name(w.refusal.code) + std::string(" ") + w.refusal.text);
        // Both sides are C strings, so STREQ is needed to compare their characters; EXPECT_EQ
        // would compare the pointers.
        EXPECT_STREQ(brixo95::code_name(w.refusal.code), w.code);
        // For an ambiguous point the words offer both readings. "-80.250" may be -80250 or,
        // without its last zero, -80.25. "10.005" has no zero to drop, so one is added and 10.0050
        // is offered.
        EXPECT_EQ(brixo95::words(w.refusal, Language::english), w.english);
        // The German text may depend on more than the code: not_given asks for the Steuerklasse or
        // the Lohn according to the input, and direction answers "x" differently from "2". Numbers
        // take a decimal comma, as in -100,00 for the English -100.00.
        EXPECT_EQ(brixo95::words(w.refusal, Language::german), w.german);
        worded.insert(w.refusal.code);
    }
    // The set drops repeated codes, so its size is the number of different codes worded. The
    // comparison relies on the enumerators running from 0 without gaps and on wrong_type being the
    // last. A code added before it needs a row in kWords; one added after it also needs this line
    // changed.
    EXPECT_EQ(worded.size(), static_cast<std::size_t>(RefusalCode::wrong_type) + 1) << "a code without words here";
}

TEST(RefusalWords, AnInputErrorSaysItsRefusalInEnglishAfterTheInput) {
    // what() puts the input's name and a colon before the words, while message() gives the words
    // alone. A caller that shows the field separately should take message(), or the name appears
    // twice.
    const brixo95::InputError e(ruled(RefusalCode::not_accepted, "tax_class", "7", {0, 6, 1}));
    EXPECT_STREQ(e.what(), "tax_class: \"7\" is not accepted (0 to 6)");
    EXPECT_EQ(e.message(), "\"7\" is not accepted (0 to 6)");
    EXPECT_EQ(e.field(), "tax_class");
    EXPECT_EQ(e.refusal().code, RefusalCode::not_accepted);
}

// What read_entry finds out, as codes: the order of its checks and the field check's fault
// the screens would name first.
TEST(RefusalWords, TheEntryChecksGiveTheirCodeAndTheScreensFault) {
    // code is the reason read_entry itself gives, and fault is what the screens would name for the
    // same text. The two can differ, so each row states both.
    struct Case {
        const char* text;
        RefusalCode code;
        EntryFault fault;
    };
    // Rows that break several rules show the order. "1.2.3.4.5.6.7" has 13 characters and is
    // refused as too long before its points count, which then appear only as the fault. A lone "-"
    // has no digit, but its minus stands at the start, so there is no fault. In "1,2.3" the comma
    // counts as a point. "-1234567" has seven digits, and the minus sign makes it eight places.
    const Case cases[] = {
        {"4000 DM", RefusalCode::not_a_number, EntryFault::none},
        {"1.2.3 DM", RefusalCode::not_a_number, EntryFault::none},  // letters: only digits, whatever else
        {"..", RefusalCode::not_a_number, EntryFault::two_points},
        {"-", RefusalCode::not_a_number, EntryFault::none},
        {"1.2.3.4.5.6.7", RefusalCode::too_long, EntryFault::two_points},
        {"123456789012", RefusalCode::too_long, EntryFault::too_many_places},
        {"1,2.3", RefusalCode::two_points, EntryFault::two_points},
        {"1-", RefusalCode::misplaced_minus, EntryFault::misplaced_minus},
        {"-1234567", RefusalCode::too_many_places, EntryFault::too_many_places},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The limits are 11 characters in all and 7 places before the point.
        const brixo95::Entry e = brixo95::read_entry(c.text, {11, 7}, "gross_wage");
        // Must be an ASSERT: the lines below dereference the refusal, which is empty when the text
        // was accepted.
        ASSERT_TRUE(e.refusal);
        EXPECT_EQ(e.refusal->code, c.code);
        EXPECT_EQ(e.refusal->fault, c.fault);
        EXPECT_EQ(e.refusal->input, "gross_wage");
        // The refusal keeps the text as it was typed, so the words can quote it back unchanged.
        EXPECT_EQ(e.refusal->text, c.text);
    }
    // Spaces around the number and a decimal comma are accepted and give no refusal.
    EXPECT_FALSE(brixo95::read_entry(" 4000,5 ", {11, 7}).refusal);
}

// The contribution's one rule: 0 to 4200 and not above the gross wage, in every face's words.
TEST(RefusalWords, TheComparisonRefusesAContributionByItsOneRule) {
    // Reads the settings from a file, so the test needs Stamm.dat in the directory that
    // BRIXO_DATA_DIR names at compile time.
    const brixo95::Settings settings = brixo95::read_settings(std::string(BRIXO_DATA_DIR) + "/Stamm.dat");
    brixo95::Inputs in;
    in.tax_class = brixo95::TaxClass::I;
    in.gross_wage = 4000;
    // With a gross wage of 4000, the first two values fall below 0 and the last two exceed both
    // the 4200 and the wage. All four must get the same words, whichever bound they break.
    for (double refused : {-1.0, -0.01, 4200.01, 5000.0}) {
        SCOPED_TRACE(refused);
        try {
            brixo95::compare_direct_insurance(in, settings, refused, false);
            // Reached only if the call did not throw. Without this line an accepted contribution
            // would pass unnoticed, because the expectations stand in the catch block.
            ADD_FAILURE() << "accepted";
        } catch (const brixo95::InputError& e) {
            EXPECT_EQ(e.refusal().code, RefusalCode::contribution);
            // entry_text writes the refused double as the message quotes it, so the expected text
            // follows the loop's value.
            EXPECT_EQ(e.message(),
                      "\"" + brixo95::entry_text(refused) + "\" is not accepted (0 to 4200, and not above gross_wage)");
            EXPECT_EQ(brixo95::words(e.refusal(), Language::german),
                      "Zulässig sind 0 bis 4200 DM, höchstens der Bruttolohn");
        }
    }
    // Now the wage is the lower bound: 2000.01 is well under 4200 but one pfennig above the wage
    // and is refused, while a contribution equal to the wage is accepted.
    in.gross_wage = 2000;
    EXPECT_THROW(brixo95::compare_direct_insurance(in, settings, 2000.01, false), brixo95::InputError);
    EXPECT_NO_THROW(brixo95::compare_direct_insurance(in, settings, 2000, false));
    // With the wage out of the way, both ends of the range, 4200 and 0, are themselves accepted.
    in.gross_wage = 5000;
    EXPECT_NO_THROW(brixo95::compare_direct_insurance(in, settings, 4200, true));
    EXPECT_NO_THROW(brixo95::compare_direct_insurance(in, settings, 0, true));
    // The same rule asked directly, with the contribution first and the gross wage second. The
    // first call meets both upper bounds exactly; each of the others breaks one bound by 0.01.
    EXPECT_TRUE(brixo95::contribution_accepted(4200, 4200));
    EXPECT_FALSE(brixo95::contribution_accepted(4200.01, 5000));
    EXPECT_FALSE(brixo95::contribution_accepted(3000, 2999.99));
    EXPECT_FALSE(brixo95::contribution_accepted(-0.01, 5000));
}

// The income field and the table dialogue's amounts at their bounds and one past them.
TEST(RefusalWords, TheIncomeAndTableFieldsAtTheirBoundsAndOnePast) {
    // 9000000 fills the seven places and equals the table's maximum, so it passes both checks.
    EXPECT_EQ(tables::read_table_amount("from", "9000000"), 9000000);
    // The two texts fail at different checks. 10000000 has eight places and is refused before the
    // maximum matters, while 9000000.01 has seven places and fails only against the maximum. Both
    // pairs have the same type, which the braced list needs for the loop to deduce one.
    for (const auto& [text, code] : {std::pair{"10000000", RefusalCode::too_many_places},
                                     std::pair{"9000000.01", RefusalCode::above_table_max}}) {
        try {
            tables::read_table_amount("from", text);
            ADD_FAILURE() << text << " accepted";
        } catch (const brixo95::InputError& e) {
            EXPECT_EQ(e.refusal().code, code) << text;
        }
    }
    // As the screen's field reads it; a text with three places is ambiguous.
    EXPECT_EQ(brixo95::income_tax("123456789.123", brixo95::Tariff::grundtabelle, brixo95::NumberReading::form).income,
              123456789.123);
    // Eight digits, the point and four decimals make exactly the 13 characters this field holds.
    // The default reading accepts them, since a point followed by four digits cannot be a
    // thousands separator.
    EXPECT_EQ(brixo95::income_tax("12345678.1234").income, 12345678.1234);
    try {
        // One character more than the field holds: nine digits, the point and four decimals make
        // 14.
        brixo95::income_tax(std::string_view("123456789.1234"));
        ADD_FAILURE() << "accepted";
    } catch (const brixo95::InputError& e) {
        EXPECT_EQ(e.refusal().code, RefusalCode::too_long);
        // The message quotes this field's own limit of 13 characters, not the 11 of the wage field
        // above.
        EXPECT_EQ(e.message(), "\"123456789.1234\" is longer than the form's field of 13 characters");
    }
}

}  // namespace
