/*
 * Leads the user through three pages of settings fields and then asks whether to save them. Two
 * tables drive it: kTexts holds the fixed texts and kFields the fields in editing order, each tied
 * to a member of p.master by its Slot. run() loops over edit_field, which returns the index of the
 * next field; previous() and next() add the page changes, and the index -1 leads to the save
 * question. The editors work on p.master itself, so the record changes field by field and the file
 * only at the end.
 */
#include "masterdata/master_data_screens.h"

#include <iterator>
#include <string>
#include <string_view>

#include "format/format.h"
#include "masterdata/master_data_file.h"
#include "platform/keys.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "screen/field_engine.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"

namespace {

struct Text {
    int page, row, col;
    const char* text;
};

// Drawn in this order, so the digits must follow the bracket lines: "<  >" from column 19 would
// blank a "1" already standing at column 21.
const Text kTexts[] = {
    {1, 6, 19, "Krankenkassen"},
    {1, 7, 19, "-------------"},
    {1, 9, 19, "Nr.            Bezeichnung       Prozentsatz"},
    {1, 10, 19, "--------------------------------------------"},
    {1, 11, 19, "<  >           <         >          <      >"},
    {1, 12, 19, "<  >           <         >          <      >"},
    {1, 13, 19, "<  >           <         >          <      >"},
    {1, 14, 19, "<  >           <         >          <      >"},
    {1, 15, 19, "<  >           <         >          <      >"},
    {1, 11, 21, "1"},
    {1, 12, 21, "2"},
    {1, 13, 21, "3"},
    {1, 14, 21, "4"},
    {1, 15, 21, "5"},

    {2, 5, 13, "Pflegeversicherung"},
    {2, 6, 13, "------------------"},
    {2, 7, 13, "Prozentsatz der Pflegeversicherung          <      >"},
    {2, 9, 13, "Kirchensteuer"},
    {2, 10, 13, "-------------"},
    {2, 11, 13, "Kirchensteuersatz in % der Lohnsteuer       <      >"},
    {2, 12, 13, "Pauschal-Kirchensteuersatz (Direktvers.)    <      >"},
    {2, 14, 13, "Arbeitskammer"},
    {2, 15, 13, "-------------"},
    {2, 16, 13, "Prozentsatz vom Bruttolohn                  <      >"},
    {2, 17, 13, "ab wieviel DM vom Bruttolohn             <         >"},
    {2, 18, 13, "bis wieviel DM höchstens                 <         >"},

    {3, 5, 13, "Druckeranwahl"},
    {3, 6, 13, "-------------"},
    {3, 7, 13, "1 = EPSON-Drucker"},
    {3, 8, 13, "2 = IBM-Drucker"},
    {3, 9, 13, "3 = HP-Laserjet"},
    {3, 10, 13, "4 = HP-Laserjet 4L"},
    {3, 10, 43, " <  >"},
    {3, 13, 13, "Monitorwahl"},
    {3, 14, 13, "-----------"},
    {3, 15, 13, "0 = automatisch"},
    {3, 16, 13, "1 = Schwarz/Weiß-Monitor"},
    {3, 17, 13, "2 = Farb-Monitor"},
    {3, 17, 43, " <  >"},
};

const char* const kSaveBox[] = {
    "╓───────────────────────────────╖",
    "║     Stammdaten speichern ?    ║",
    "╟───────────────────────────────╢",
    "║       j(a)  oder  n(ein)      ║",
    "╙───────────────────────────────╜",
};

// Where a field's value lives in the record.
enum class Slot {
    FundName, FundRate, Care, Church, FlatChurch, ChamberRate, ChamberThreshold, ChamberMax,
    Printer, Monitor,
};

// col and width are the input cells, show_col is where the stored value is printed: a choice field
// takes input in columns 45-46 but shows its digit at 46.
struct Field {
    int page, row, col, width, places;
    Slot slot;
    int fund;                     // 0-4 for the fund fields
    int show_col, int_chars, decimals;  // display: PRINT USING mask at show_col
    // The defaults form an empty range, so a field without these two values is no choice field.
    int lowest = 0, highest = -1; // accepted whole values of the choice fields
    bool is_text() const { return slot == Slot::FundName; }
    bool is_choice() const { return lowest <= highest; }
};

// Editing order.
const Field kFields[] = {
    {1, 11, 35, 9, 0, Slot::FundName, 0, 35, 0, 0},
    {1, 11, 56, 6, 2, Slot::FundRate, 0, 56, 3, 2},
    {1, 12, 35, 9, 0, Slot::FundName, 1, 35, 0, 0},
    {1, 12, 56, 6, 2, Slot::FundRate, 1, 56, 3, 2},
    {1, 13, 35, 9, 0, Slot::FundName, 2, 35, 0, 0},
    {1, 13, 56, 6, 2, Slot::FundRate, 2, 56, 3, 2},
    {1, 14, 35, 9, 0, Slot::FundName, 3, 35, 0, 0},
    {1, 14, 56, 6, 2, Slot::FundRate, 3, 56, 3, 2},
    {1, 15, 35, 9, 0, Slot::FundName, 4, 35, 0, 0},
    {1, 15, 56, 6, 2, Slot::FundRate, 4, 56, 3, 2},
    {2, 7, 58, 6, 2, Slot::Care, 0, 58, 3, 2},
    {2, 11, 58, 6, 2, Slot::Church, 0, 58, 3, 2},
    {2, 12, 58, 6, 2, Slot::FlatChurch, 0, 58, 3, 2},
    {2, 16, 58, 6, 2, Slot::ChamberRate, 0, 58, 3, 2},
    {2, 17, 55, 9, 5, Slot::ChamberThreshold, 0, 55, 6, 2},
    {2, 18, 55, 9, 5, Slot::ChamberMax, 0, 55, 6, 2},
    {3, 10, 45, 2, 1, Slot::Printer, 0, 46, 1, 0, 1, 4},
    {3, 17, 45, 2, 1, Slot::Monitor, 0, 46, 1, 0, 0, 2},
};
constexpr int kFieldCount = static_cast<int>(std::size(kFields));
// No field has this index, so edit_field can return it to end the loop in run().
constexpr int kSaveQuestion = -1;

// Returns a reference, so that the editor writes where show_value reads. Ask is_text() first: a
// name has no number here.
double& number_of(payroll::MasterData& m, const Field& f) {
    switch (f.slot) {
        case Slot::FundRate: return m.fund_rate[static_cast<std::size_t>(f.fund)];
        case Slot::Care: return m.care_rate;
        case Slot::Church: return m.church_tax_rate;
        case Slot::FlatChurch: return m.flat_church_tax_rate;
        case Slot::ChamberRate: return m.chamber_rate;
        case Slot::ChamberThreshold: return m.chamber_threshold;
        case Slot::ChamberMax: return m.chamber_max;
        case Slot::Printer: return m.printer_type;
        case Slot::Monitor: return m.monitor_type;
        case Slot::FundName: break;
    }
    return m.printer_type;  // not reached: names are no numbers
}

// Gives 0, 10 and 16 for pages 1 to 3. The fields of a page must stay together in kFields for this
// and for last_of_page.
int first_field(int page) {
    for (int i = 0; i < kFieldCount; ++i)
        if (kFields[i].page == page) return i;
    return 0;
}

// The end of the table is tested first, so kFields[i + 1] is not read past it.
bool last_of_page(int i) { return i + 1 == kFieldCount || kFields[i + 1].page != kFields[i].page; }

class Screens {
public:
    explicit Screens(Program& p) : p_(p), s_(p.screen), c_(p.colours) {}

    Entry run() {
        draw_page(1);
        int i = 0;
        while (i != kSaveQuestion) i = edit_field(i);
        return save_question();
    }

private:
    // The per-field step; returns the field to edit next.
    int edit_field(int i) {
        const Field& f = kFields[i];
        const FieldRequest request{f.row, f.col, f.width, std::string(f.width, ' '), f.places,
                                   f.is_text() ? "\"" : ""};  // a quote would end the name in the file
        Move move;
        if (f.is_text()) {
            move = edit_text_field(p_, request, f.show_col, p_.master.fund_name[static_cast<std::size_t>(f.fund)]);
        } else {
            // The choice fields check their value even when left untouched.
            const NumberField number{request, f.show_col, f.int_chars, f.decimals, f.is_choice()};
            // accepts stays unset for percentages and amounts; only the choice fields have a list
            // of values.
            FieldRule rule;
            if (f.is_choice()) rule.accepts = [&f](double v) { return accepted(f, v); };
            move = edit_number_field(p_, number, number_of(p_.master, f), rule);
        }
        // Only Back goes up; any other move counts as done with this field.
        return move == Move::Back ? previous(i) : next(i);
    }

    static bool accepted(const Field& f, double v) {
        // Compares with whole numbers: for the printer (1 to 4) 3 passes, while 0 and 2.5 are
        // refused.
        for (int k = f.lowest; k <= f.highest; ++k)
            if (v == k) return true;
        return false;
    }

    void show_value(const Field& f) {
        s_.colour(c_.TextColour);
        s_.locate(f.row, f.show_col);
        if (f.is_text())
            // A longer name from the file shows cut at the field; it stays whole until edited.
            s_.print_cp437(std::string_view(p_.master.fund_name[static_cast<std::size_t>(f.fund)])
                               .substr(0, static_cast<std::size_t>(f.width)));
        else
            s_.print(format::screen_mask(number_of(p_.master, f), f.int_chars, f.decimals));
    }

    int previous(int i) {
        const int page = kFields[i].page;
        // Nothing lies before the first field, so Back stays on it.
        if (i == 0) return 0;
        if (i != first_field(page)) return i - 1;
        // From the first field of page 2 (index 10) this leads to index 0, the top of page 1, not
        // to its last field.
        draw_page(page - 1);
        return first_field(page - 1);
    }

    // Inside a page this is just the next index. After its last field the user must first confirm
    // or correct the page, and keys that mean neither keep the loop waiting.
    int next(int i) {
        if (!last_of_page(i)) return i + 1;
        const int page = kFields[i].page;
        show_hint(p_, p_.wk_hint, 2);
        for (;;) {
            const int k = wait_key();
            // Page 3 needs the letter: Enter or Down there does not reach the save question.
            const bool go_on = key::is_letter(k, 'W') || (page < 3 && (k == key::Enter || k == key::Down));
            const bool correct = key::is_letter(k, 'K') || k == key::Up;
            if (go_on && page == 3) return kSaveQuestion;
            if (go_on) {
                draw_page(page + 1);
                return first_field(page + 1);
            }
            if (correct) {
                // Page 3 is edited again as it stands, w/k hint included.
                if (page == 1) draw_body(1, 9);
                // Row 5 is the top of page 2's body, while page 1 is redrawn only from its table
                // heading in row 9.
                if (page == 2) draw_body(2, 5);
                if (page < 3) esc_hint();
                return first_field(page);
            }
        }
    }

    // The key prompt of these screens stands in column 70.
    int wait_key() { return prompt_key(p_, {}, 70); }

    void esc_hint() { show_hint(p_, p_.esc_hint); }

    void draw_page(int page) {
        s_.colour(c_.TextColour);
        ClearFrameInterior(s_);
        p_.at(2, 22, c_.TitleColour, "S T A M M D A T E N E R F A S S U N G");
        draw_body(page, 1);
        esc_hint();
    }

    // The texts and values of a page from a row on.
    void draw_body(int page, int from_row) {
        for (const Text& t : kTexts)
            if (t.page == page && t.row >= from_row) p_.at(t.row, t.col, c_.TextColour, t.text);
        // Values come after the texts, whose blanks between the brackets would wipe them out.
        for (const Field& f : kFields)
            if (f.page == page && f.row >= from_row) show_value(f);
    }

    Entry save_question() {
        p_.beep();
        s_.colour(c_.TextColour);
        // Leaves a blank rim left, right and below the box: columns 21-55 around 22-54, rows 13-18
        // around 13-17.
        for (int row = 13; row <= 18; ++row) {
            s_.locate(row, 21);
            s_.print(std::string(35, ' '));
        }
        int row = 13;
        for (const char* line : kSaveBox) p_.at(row++, 22, c_.HintColour, line);
        s_.colour(c_.TextColour);
        const int k = prompt_key(p_, [](int k) { return key::is_letter(k, 'J') || key::is_letter(k, 'N'); }, 70);
        // "n" only skips the write; the edited values stay in p_.master. The save runs under
        // guarded because save_master_data raises its disk errors.
        if (key::is_letter(k, 'J')) guarded(p_, Activity::Other, [&] { save_master_data(p_); });
        return Entry::MainMenuTop;
    }

    Program& p_;
    TextScreen& s_;
    const Colours& c_;
};

}  // namespace

Entry run_master_data_screens(Program& p) { return Screens(p).run(); }
