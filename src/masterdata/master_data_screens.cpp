#include "masterdata/master_data_screens.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.h"
#include "masterdata/master_data_file.h"
#include "payroll/setting_fields.h"
#include "cp437/cp437.h"
#include "platform/keys.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "screen/field_engine.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"

namespace masterdata {

namespace {

struct Text {
    int page, row, col;
    const char* text;
};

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
    {2, 9, 13, "Kirchensteuer"},
    {2, 10, 13, "-------------"},
    {2, 14, 13, "Arbeitskammer"},
    {2, 15, 13, "-------------"},

    {3, 6, 13, "-------------"},
    {3, 7, 13, "1 = EPSON-Drucker"},
    {3, 8, 13, "2 = IBM-Drucker"},
    {3, 9, 13, "3 = HP-Laserjet"},
    {3, 10, 13, "4 = HP-Laserjet 4L"},
    {3, 10, 43, " <  >"},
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

// Where each setting stands, in the order of the settings' table. A per-fund field stands
// on fund 1's row, the other funds below it. The label stands at label_row, label_col; on
// the field's own row it runs up to the field's frame.
struct Place {
    const char* setting;
    int page, row, col;
    int label_row = 0, label_col = 0;  // 0: the screen shows no label of its own
    int show_shift = 0;                // the kept value stands this many cells right of the field
    int show_int_chars = 0;            // and in a mask of this many places (0: the setting's)
};
const Place kPlaces[] = {
    {"fund_name", 1, 11, 35},
    {"fund_rate", 1, 11, 56},
    {"care_rate", 2, 7, 58, 7, 13},
    {"church_tax_rate", 2, 11, 58, 11, 13},
    {"flat_church_tax_rate", 2, 12, 58, 12, 13},
    {"chamber_rate", 2, 16, 58, 16, 13},
    {"chamber_threshold", 2, 17, 55, 17, 13},
    {"chamber_max", 2, 18, 55, 18, 13},
    {"printer_type", 3, 10, 45, 5, 13, 1, 1},
    {"monitor_type", 3, 17, 45, 13, 13, 1, 1},
};

const Place& place_of(const brixo95::SettingField& setting) {
    for (const Place& pl : kPlaces)
        if (std::string_view(pl.setting) == setting.name) return pl;
    throw std::logic_error(std::string("the settings screens have no place for ") + setting.name);
}

struct Field {
    int page, row, col, width, places;
    brixo95::SettingValue value;
    int show_col, int_chars, decimals;  // display: PRINT USING mask at show_col
    bool is_text() const { return value.field->is_text(); }
    bool is_choice() const { return value.field->choice.has_value(); }
};

// Editing order: the values in Stamm.dat's order.
const std::vector<Field> kFields = [] {
    std::vector<Field> out;
    for (const brixo95::SettingValue& v : brixo95::kSettingValues) {
        const brixo95::SettingField& s = *v.field;
        const Place& pl = place_of(s);
        out.push_back({pl.page, pl.row + static_cast<int>(v.fund), pl.col, s.entry.width, s.entry.integer_places, v,
                       pl.col + pl.show_shift, pl.show_int_chars ? pl.show_int_chars : s.int_chars, s.decimals});
    }
    return out;
}();
const int kFieldCount = static_cast<int>(kFields.size());
constexpr int kSaveQuestion = -1;

// A field's value in the settings, const with const settings.
template <class M>
auto& number_of(M& m, const Field& f) { return *brixo95::number_in(m, f.value); }
template <class M>
auto& text_of(M& m, const Field& f) { return *brixo95::text_in(m, f.value); }

// A setting's label as the screen shows it; on the field's row followed by the field's frame.
std::string label_text(const Place& pl) {
    const brixo95::SettingField& s = *brixo95::find_setting_field(pl.setting);
    std::string text = s.label;
    if (pl.label_row != pl.row) return text;
    const int cells = static_cast<int>(cp437::from_utf8(text).size());
    text.append(static_cast<std::size_t>(pl.col - 1 - pl.label_col - cells), ' ');
    return text + "<" + std::string(static_cast<std::size_t>(s.entry.width), ' ') + ">";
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

void show_value(ui::TextScreen& s, const ui::Colours& c, const payroll::MasterData& m, const Field& f) {
    s.colour(c.TextColour);
    s.locate(f.row, f.show_col);
    if (f.is_text())
        // A longer name from the file shows cut at the field; it stays whole until edited.
        s.print_cp437(std::string_view(text_of(m, f)).substr(0, static_cast<std::size_t>(f.width)));
    else
        s.print(format::screen_mask(number_of(m, f), f.int_chars, f.decimals));
}

// The question over the third page, on a blanked ground.
void draw_save_box(ui::TextScreen& s, const ui::Colours& c) {
    const ui::Stroke ground[] = {{13, 18, 21, std::string(35, ' ')}};
    DrawStrokes(s, c.TextColour, ground);
    int row = 13;
    for (const char* line : kSaveBox) s.print_at(row++, 22, c.HintColour, line);
    s.colour(c.TextColour);
}

// The texts, labels and values of a page from a row on.
void draw_body(ui::TextScreen& s, const ui::Colours& c, const payroll::MasterData& m, int page, int from_row) {
    for (const Text& t : kTexts)
        if (t.page == page && t.row >= from_row) s.print_at(t.row, t.col, c.TextColour, t.text);
    for (const Place& pl : kPlaces)
        if (pl.page == page && pl.label_row >= from_row && pl.label_row > 0)
            s.print_at(pl.label_row, pl.label_col, c.TextColour, label_text(pl));
    for (const Field& f : kFields)
        if (f.page == page && f.row >= from_row) show_value(s, c, m, f);
}

class Screens {
public:
    explicit Screens(program::Program& p) : p_(p), s_(p.screen), c_(p.colours) {}

    ui::Entry run() {
        draw_page(1);
        int i = 0;
        while (i != kSaveQuestion) i = edit_field(i);
        return save_question();
    }

private:
    // The per-field step; returns the field to edit next.
    int edit_field(int i) {
        const Field& f = kFields[i];
        const ui::FieldRequest request{f.row, f.col, f.width, std::string(f.width, ' '), f.places,
                                   f.is_text() ? "\"" : ""};  // a quote would end the name in the file
        ui::Move move;
        if (f.is_text()) {
            move = InputTextField(p_, request, f.show_col, text_of(p_.master, f));
        } else {
            // The choice fields check their value even when left untouched.
            const ui::NumberField number{request, f.show_col, f.int_chars, f.decimals, f.is_choice()};
            ui::FieldRule rule;
            if (f.is_choice()) rule.accepts = *f.value.field->choice;
            move = InputNumberField(p_, number, number_of(p_.master, f), rule);
        }
        return move == ui::Move::Back ? previous(i) : next(i);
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

    int next(int i) {
        if (!last_of_page(i)) return i + 1;
        const int page = kFields[i].page;
        ShowHint(p_, p_.wk_hint, 2);
        for (;;) {
            const int k = wait_key();
            const bool go_on = key::is_letter(k, 'W') || (page < 3 && (k == key::Enter || k == key::Down));
            const bool correct = key::is_letter(k, 'K') || k == key::Up;
            if (go_on && page == 3) return kSaveQuestion;
            if (go_on) {
                draw_page(page + 1);
                return first_field(page + 1);
            }
            if (correct) {
                // Page 3 is edited again as it stands, w/k hint included.
                if (page == 1) draw_body(s_, c_, p_.master, 1, 9);
                if (page == 2) draw_body(s_, c_, p_.master, 2, 5);
                if (page < 3) esc_hint();
                return first_field(page);
            }
        }
    }

    // The key prompt of these screens stands in column 70.
    int wait_key() { return PromptKey(p_, {}, 70); }

    void esc_hint() { ShowHint(p_, p_.esc_hint); }

    void draw_page(int page) {
        s_.colour(c_.TextColour);
        ClearFrameInterior(s_);
        p_.at(2, 22, c_.TitleColour, "S T A M M D A T E N E R F A S S U N G");
        draw_body(s_, c_, p_.master, page, 1);
        esc_hint();
    }

    ui::Entry save_question() {
        p_.beep();
        draw_save_box(s_, c_);
        const int k = PromptKey(p_, [](int k) { return key::is_letter(k, 'J') || key::is_letter(k, 'N'); }, 70);
        if (key::is_letter(k, 'J')) guarded(p_, ui::Activity::Other, [&] { save_master_data(p_); });
        return ui::Entry::MainMenuTop;
    }

    program::Program& p_;
    ui::TextScreen& s_;
    const ui::Colours& c_;
};

}  // namespace

ui::Entry run_master_data_screens(program::Program& p) { return Screens(p).run(); }

}  // namespace masterdata
