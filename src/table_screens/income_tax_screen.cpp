#include "table_screens/income_tax_screen.h"

#include <string>

#include "format/format.h"
#include "payroll/payroll.h"
#include "program/program.h"
#include "screen/field_engine.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"

namespace {

constexpr int kFirstResultRow = 8;
constexpr int kRowAfterLast = 18;  // ten result lines, rows 8 to 17

constexpr const char* kHeadings[3] = {
    "          zu versteuerndes                        Solidar-    in % incl.   ",
    " Tabelle     Einkommen        Einkommensteuer     zuschlag  Solidarzuschlag",
    " --------------------------------------------------------------------------",
};

const NumberField kTableField{{19, 21, 2, "  ", 1, ""}, 22, 1, 0};
// Enter on the untouched income gives its line again.
const NumberField kIncomeField{{19, 60, 13, std::string(13, ' '), 9, ""}, 61, 9, 2, false};

class IncomeTaxScreen {
public:
    explicit IncomeTaxScreen(Program& p) : p_(p), c_(p.colours) {}

    [[noreturn]] void run() {
        for (;;) {
            build();
            do {
                edit_table();
            } while (!income_lines());
        }
    }

private:
    void build() {
        income_ = 0;
        row_ = kFirstResultRow;
        p_.screen.colour(c_.TextColour);
        ClearFrameInterior(p_.screen);
        p_.at(2, 19, c_.TitleColour, "   E I N K O M M E N S T E U E R    '95       ");
        p_.screen.colour(c_.TextColour);
        p_.at(19, 7, c_.TextColour, "Tabelle    : <  >");
        show_table();
        p_.at(19, 31, c_.TextColour, "zu versteuerndes Einkommen: <             >");
        show_income();
        for (int i = 0; i < 3; ++i) p_.at(5 + i, 3, c_.TextColour, kHeadings[i]);
    }

    void show_value(const NumberField& f, double v) {
        p_.at(f.request.row, f.show_column, c_.TextColour, format::screen_mask(v, f.int_chars, f.decimals));
    }
    void show_table() { show_value(kTableField, p_.income_tax_table); }
    void show_income() { show_value(kIncomeField, income_); }

    // Until a valid table number stands in the field and the user goes on.
    void edit_table() {
        const FieldRule rule{.accepts = [](double v) { return v == 1 || v == 2; }};
        do {
            show_hint(p_, " 1 = Grundtabelle                                     2 = Splittingtabelle  ");
        } while (edit_number_field(p_, kTableField, p_.income_tax_table, rule) == Move::Back);
    }

    // Result lines for the incomes entered; false when the user goes back to the table
    // field, true when the screen is full and must be built anew.
    bool income_lines() {
        for (;;) {
            show_hint(p_, p_.esc_hint);
            if (edit_number_field(p_, kIncomeField, income_) == Move::Back) return false;
            result_line();
            if (++row_ == kRowAfterLast) return true;
        }
    }

    void result_line() {
        const double tariff_class = p_.income_tax_table == 1 ? 1 : 3;
        const double tax = payroll::tariff_tax(income_, tariff_class).tax;
        const double surcharge = payroll::solidarity_surcharge_of(tax, tariff_class, 4, 0);
        // + 0.0 so a negative income shows 0.00, not -0.00.
        const double rate = income_ == 0 ? 0 : 100 * (tax + surcharge) / income_ + 0.0;
        const ColourPair title = c_.TitleColour;
        p_.at(row_, 7, title, format::general_number(p_.income_tax_table));
        p_.at(row_, 13, title, format::screen_mask(income_, 10, 2));
        p_.at(row_, 32, title, format::screen_mask(tax, 10, 2));
        p_.at(row_, 47, title, format::screen_mask(surcharge, 10, 2));
        p_.at(row_, 68, title, format::screen_mask(rate, 3, 2));
        p_.screen.colour(c_.TextColour);
    }

    Program& p_;
    const Colours& c_;
    double income_ = 0;
    int row_ = kFirstResultRow;
};

}  // namespace

// Leaves only through Esc in one of its fields (the editor resumes at the main menu).
Entry run_income_tax_screen(Program& p) { IncomeTaxScreen(p).run(); }
