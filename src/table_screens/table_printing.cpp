#include "table_screens/table_printing.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.h"
#include "payroll/payroll.h"
#include "cp437/cp437.h"
#include "platform/keys.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "screen/field_engine.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"
#include "tables/table_rows.h"
#include "tables/table_printout.h"
#include "tables/wage_rows.h"

namespace table_screens {

namespace {

// What the screen shows of each table; the numbers are tables::tax_table's.
struct Table {
    int menu_row;
    const char* menu_text;
};

constexpr Table kTables[tables::table_count] = {
    {5, "<1>............ allgemeine Monatslohnsteuertabelle"},
    {6, "<2>............ allgemeine Tageslohnsteuertabelle"},
    {7, "<3>............ allgemeine Wochenlohnsteuertabelle"},
    {8, "<4>............ allgemeine Jahreslohnsteuertabelle"},
    {10, "<5>............ besondere  Monatslohnsteuertabelle"},
    {11, "<6>............ besondere  Tageslohnsteuertabelle"},
    {12, "<7>............ besondere  Wochenlohnsteuertabelle"},
    {13, "<8>............ besondere  Jahreslohnsteuertabelle"},
    {15, "<9>............ Einkommensteuer Grundtabelle"},
    {16, "<10>........... Einkommensteuer Splittingtabelle"},
};

const std::string kKeyHint = "ESC ==> Hauptmenü               <D> Drucken             <K> ==> Korrektur   ";

// Table number, from and to amount; a refused value leaves the one before.
const std::array<ui::NumberField, 3> kFields = {{
    {{19, 13, 2, "  ", 2, ""}, 13, 2, 0, true, false},
    {{19, 39, 11, std::string(11, ' '), 7, ""}, 40, 7, 2, true, false},
    {{19, 65, 11, std::string(11, ' '), 7, ""}, 66, 7, 2, true, false},
}};
constexpr double program::Program::*kValues[3] = {&program::Program::print_table, &program::Program::print_from, &program::Program::print_to};

bool acceptable(int field, double v) {
    if (field == 0) return std::floor(v) >= 1 && std::floor(v) <= 10;
    return v <= tables::table_max_amount;
}

void hint(program::Program& p, std::string_view utf8, bool cursor_visible) {
    ShowHint(p, utf8);
    p.screen.show_cursor(cursor_visible);
}

// ---- Saved case inputs ------------------------------------------------------------

void save_inputs(program::Program& p) {
    p.table_saved_case = p.pcase;
    p.table_inputs_saved = true;
}

void restore_inputs(program::Program& p) {
    if (!p.table_inputs_saved) return;
    const payroll::PayrollCase& s = p.table_saved_case;
    payroll::PayrollCase& c = p.pcase;
    c.pay_period_table = s.pay_period_table;
    c.period_count = s.period_count;
    c.table_kind = s.table_kind;
    c.child_allowances = s.child_allowances;
    c.tax_class = s.tax_class;
    c.tax_free_allowance = s.tax_free_allowance;
    c.taxable_wage = s.taxable_wage;
    c.age_relief = s.age_relief;
    c.pension_payments = s.pension_payments;
    p.table_inputs_saved = false;
}

// ---- The printout -----------------------------------------------------------------

// The printer port as the table's sink: every line guarded, F3 looked for between rows.
class PortSink final : public tables::TablePrintSink {
public:
    explicit PortSink(program::Program& p) : p_(p) {}

    void set_width(int columns) override { p_.printer.set_width(columns); }
    void line(std::string_view cp437) override {
        guarded(p_, ui::Activity::TablePrinting, [&] { p_.printer.print_line(cp437); });
    }
    void block(const tables::WageBlock& b) override {
        std::size_t next_line = 0;
        guarded(p_, ui::Activity::TablePrinting, [&] { p_.printer.print_lines(*b.buffer, b.line_ends, next_line, b.widest); });
    }
    // The port writes the blocks in pieces of this many bytes, and what it holds while the
    // rows are not there yet: so the printer starts at once.
    std::size_t batch_bytes() const override { return p_.printer.write_size(); }
    void waiting() override {
        guarded(p_, ui::Activity::TablePrinting, [&] { p_.printer.finish(); });
    }
    // F3: true when the user stops the printout.
    bool stopped() override {
        const std::optional<int> k = p_.poll_key();
        if (!k || *k != key::F3) return false;
        return AbortOrGoOn(p_, p_.colours);
    }

private:
    program::Program& p_;
};

// The whole printout up to End of printing (finished or stopped with "A").
void print_table(program::Program& p) {
    PortSink sink(p);
    const tables::TablePrinterCodes codes{p.printer_codes.PrinterReset, p.printer_codes.PrinterCondensed,
                                          p.printer_codes.PrinterPitch, p.printer_codes.PrinterPageEject};
    // The inputs the rows vary are put back at the end.
    tables::print_tax_table(sink, codes, p.master.printer_type, p.pcase, static_cast<int>(p.print_table), p.print_from,
                            p.print_to);
}

// ---- End of printing --------------------------------------------------------------

ui::Entry after_page_eject(program::Program& p) {
    p.printer.close();
    p.printer.set_width(80);
    restore_inputs(p);
    return ui::Entry::MainMenuEntry;
}

ui::Entry end_of_printing(program::Program& p) {
    guarded(p, ui::Activity::FinalPageEject, [&] {
        p.printer.print_line(p.printer_codes.PrinterPageEject);
        p.printer.finish();
    });
    return after_page_eject(p);
}

ui::Entry start_printing(program::Program& p) {
    hint(p, ui::hint::kStop, false);
    save_inputs(p);
    p.pcase.wage_tax_only = true;
    p.printer.name_printout("Tabelle");
    print_table(p);
    // The table's last lines reach the printer before its page eject is sent.
    guarded(p, ui::Activity::TablePrinting, [&] { p.printer.finish(); });
    return end_of_printing(p);
}

// ---- The dialogue -----------------------------------------------------------------

void draw_screen(program::Program& p) {
    const ui::Colours& c = p.colours;
    p.screen.colour(c.TextColour);
    ClearFrameInterior(p.screen);
    p.at(2, 19, c.TitleColour, "T A B E L L E N  '95       D R U C K E N   ");
    for (const Table& t : kTables) p.at(t.menu_row, 13, c.TextColour, t.menu_text);
    p.at(19, 4, c.TextColour, "Tabelle <  >              von DM  <           >     bis DM  <           >");
}

// Edits field `i`; returns the field to go to next (3: the key dialogue).
int edit_field(program::Program& p, int i) {
    hint(p, p.esc_hint, true);
    const ui::FieldRule rule{.accepts = [i](double v) { return acceptable(i, v); },
                         // The table number is used as the whole number the check looked at.
                         .adjust = [i](double v, const ui::FieldResult&) { return i == 0 ? std::floor(v) : v; }};
    const auto k = static_cast<std::size_t>(i);
    if (InputNumberField(p, kFields[k], p.*kValues[k], rule) == ui::Move::Back) return i == 0 ? 0 : i - 1;
    return i + 1;
}

ui::Entry dialogue(program::Program& p) {
    draw_screen(p);
    int field = 0;
    for (;;) {
        if (field < 3) {
            field = edit_field(p, field);
            continue;
        }
        hint(p, kKeyHint, true);
        const int k = PromptKey(p, [](int k) {
            return k == key::Enter || k == key::Esc || key::is_letter(k, 'K') || key::is_letter(k, 'D');
        });
        if (k == key::Esc) return ui::Entry::MainMenuEntry;
        if (key::is_letter(k, 'D')) return start_printing(p);
        field = 2;
    }
}

}  // namespace

ui::Entry run_table_printing(program::Program& p, ui::Entry entry) {
    switch (entry) {
        case ui::Entry::TablePrintEnd: return end_of_printing(p);
        case ui::Entry::TablePrintAfterEject: return after_page_eject(p);
        default: return dialogue(p);
    }
}

}  // namespace table_screens
