#include "table_screens/income_tax_screen.h"

#include <string>

#include "format/format.h"
#include "payroll/payroll.h"
#include "program/program.h"
#include "screen/field_engine.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"

namespace table_screens {

namespace {

constexpr int kFirstResultRow = 8;
constexpr int kRowAfterLast = 18;  // ten result lines, rows 8 to 17

constexpr const char* kHeadings[3] = {
    "          zu versteuerndes                        Solidar-    in % incl.   ",
    " Tabelle     Einkommen        Einkommensteuer     zuschlag  Solidarzuschlag",
    " --------------------------------------------------------------------------",
};

const ui::NumberField kTableField{{19, 21, 2, "  ", 1, ""}, 22, 1, 0};
// Enter on the untouched income gives its line again.
const ui::NumberField kIncomeField{{19, 60, 13, std::string(13, ' '), 9, ""}, 61, 9, 2, false};

void show_value(ui::TextScreen& s, const ui::Colours& c, const ui::NumberField& f, double v) {
    s.print_at(f.request.row, f.show_column, c.TextColour, format::screen_mask(v, f.int_chars, f.decimals));
}

// The screen as it opens or is built anew: title, the two fields and the headings.
void draw_screen(ui::TextScreen& s, const ui::Colours& c, double table, double income) {
    s.colour(c.TextColour);
    ClearFrameInterior(s);
    s.print_at(2, 19, c.TitleColour, "   E I N K O M M E N S T E U E R    '95       ");
    s.colour(c.TextColour);
    s.print_at(19, 7, c.TextColour, "Tabelle    : <  >");
    show_value(s, c, kTableField, table);
    s.print_at(19, 31, c.TextColour, "zu versteuerndes Einkommen: <             >");
    show_value(s, c, kIncomeField, income);
    for (int i = 0; i < 3; ++i) s.print_at(5 + i, 3, c.TextColour, kHeadings[i]);
}

// One result line: the table, the income, its tax, surcharge and their rate.
void draw_line(ui::TextScreen& s, const ui::Colours& c, int row, double table, double income) {
    const double tariff_class = table == 1 ? 1 : 3;
    const double tax = payroll::tariff_tax(income, tariff_class).tax;
    const double surcharge = payroll::solidarity_surcharge_of(tax, tariff_class, 4, 0);
    // + 0.0 so a negative income shows 0.00, not -0.00.
    const double rate = income == 0 ? 0 : 100 * (tax + surcharge) / income + 0.0;
    struct Column { int col, int_chars; double value; };
    const Column columns[] = {{13, 10, income}, {32, 10, tax}, {47, 10, surcharge}, {68, 3, rate}};
    s.print_at(row, 7, c.TitleColour, format::general_number(table));
    for (const Column& k : columns) s.print_at(row, k.col, c.TitleColour, format::screen_mask(k.value, k.int_chars, 2));
    s.colour(c.TextColour);
}

class IncomeTaxScreen {
public:
    explicit IncomeTaxScreen(program::Program& p) : p_(p), c_(p.colours) {}

    [[noreturn]] void run() {
        for (;;) {
            income_ = 0;
            row_ = kFirstResultRow;
            draw_screen(p_.screen, c_, p_.income_tax_table, income_);
            do {
                edit_table();
            } while (!income_lines());
        }
    }

private:
    // Until a valid table number stands in the field and the user goes on.
    void edit_table() {
        const ui::FieldRule rule{.accepts = [](double v) { return v == 1 || v == 2; }};
        do {
            ShowHint(p_, " 1 = Grundtabelle                                     2 = Splittingtabelle  ");
        } while (InputNumberField(p_, kTableField, p_.income_tax_table, rule) == ui::Move::Back);
    }

    // Result lines for the incomes entered; false when the user goes back to the table
    // field, true when the screen is full and must be built anew.
    bool income_lines() {
        for (;;) {
            ShowHint(p_, p_.esc_hint);
            if (InputNumberField(p_, kIncomeField, income_) == ui::Move::Back) return false;
            draw_line(p_.screen, c_, row_, p_.income_tax_table, income_);
            if (++row_ == kRowAfterLast) return true;
        }
    }

    program::Program& p_;
    const ui::Colours& c_;
    double income_ = 0;
    int row_ = kFirstResultRow;
};

}  // namespace

// Leaves only through Esc in one of its fields (the editor resumes at the main menu).
ui::Entry run_income_tax_screen(program::Program& p) { IncomeTaxScreen(p).run(); }

}  // namespace table_screens
