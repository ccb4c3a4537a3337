/*
 * Edits one input field right in the screen cells, which are the only edit buffer, and turns them
 * into a FieldResult. Each public function builds a short-lived Editor whose run loop reads a key
 * and then edits cells, refuses the key or tries to leave through finish. A number that fails its
 * check sends the user back into the loop with the cells intact, while Esc leaves by exception.
 */
#include "screen/field_editor.h"

#include <optional>

#include "payroll/number_entry.h"
#include "payroll/refusals.h"
#include "platform/keys.h"
#include "screen/display.h"
#include "screen/flow.h"
#include "screen/hint_line.h"

namespace ui {

namespace {

constexpr unsigned char kBlank = ' ';
constexpr unsigned char kHardBlank = 255;  // shows as a blank but survives the read-back

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

struct Checked {
    std::string text;
    std::optional<brixo95::RefusalCode> refused;
};

// The field's characters without its blanks, checked as every number entry is.
Checked read_number_field(const TextScreen& s, const FieldRequest& r) {
    // Blanks are dropped wherever they stand: the cells 1, blank, 2 are checked and read as 12.
    Checked out;
    for (int c = r.column; c < r.column + r.length; ++c)
        if (s.char_at(r.row, c) != kBlank) out.text += static_cast<char>(s.char_at(r.row, c));
    switch (brixo95::check_number_entry(out.text, r.integer_places)) {
        case brixo95::EntryFault::none: break;
        case brixo95::EntryFault::two_points: out.refused = brixo95::RefusalCode::two_points; break;
        case brixo95::EntryFault::misplaced_minus: out.refused = brixo95::RefusalCode::misplaced_minus; break;
        case brixo95::EntryFault::too_many_places: out.refused = brixo95::RefusalCode::too_many_places; break;
    }
    return out;
}

// The refusal as the screens word it.
std::string german(brixo95::RefusalCode code) { return brixo95::words({code}, brixo95::Language::german); }

class Editor {
public:
    Editor(Display& p, const FieldRequest& r, bool numeric)
        : p_(p), s_(p.screen), r_(r), numeric_(numeric), cursor_(r.column) {}

    FieldResult run() {
        for (;;) {
            s_.locate(r_.row, cursor_, true);
            int k = p_.read_key();
            // finish drops code 32 as padding, so a typed space must be stored as 255 to stay in
            // the text.
            if (!numeric_ && k == ' ') k = kHardBlank;

            if (k == key::Enter || k == key::Up || k == key::Down) {
                // Once a character is typed, the cursor gets back to the first column only through
                // Left or Backspace. Both set last_edit_, by which finish tells a changed field
                // from an untouched one.
                if (k != key::Enter && cursor_ != r_.column) {
                    p_.beep();
                    continue;
                }
                if (auto done = finish(k)) return *done;
                continue;
            }
            if (key::is_extended(k)) {
                edit(k);
                continue;
            }
            if (r_.refused.find(static_cast<char>(k)) != std::string::npos) {
                p_.beep();
                continue;
            }
            last_edit_ = false;
            if (k == key::Esc) leave_to_main_menu();
            if (numeric_ && !passes_filter(k)) {
                ShowInputError(p_, german(brixo95::RefusalCode::not_a_number));
                continue;
            }
            const int typed = (numeric_ && k == ',') ? '.' : k;
            // Typing on the first cell replaces the whole old value; further right it overwrites
            // or inserts. The template has to be written before the new character, or it would
            // wipe it.
            if (cursor_ == r_.column && clears_field(k)) {
                s_.locate(r_.row, r_.column);
                s_.print_cp437(r_.blank_template);
            }
            if (k == key::Backspace || k == key::CtrlG)
                edit(k);
            else if (k >= 16)
                type(static_cast<unsigned char>(typed));
        }
    }

private:
    int last_col() const { return r_.column + r_.length - 1; }

    static bool passes_filter(int k) {
        return is_digit(k) || k == '.' || k == ',' || k == '-' || k == key::Backspace ||
               k == key::CtrlG || k == 127;
    }

    bool clears_field(int k) const {
        if (numeric_) return is_digit(k) || k == '.' || k == '-';
        return k != key::Backspace && k != key::CtrlG;
    }

    void put(int col, unsigned char ch) {
        s_.locate(r_.row, col);
        s_.put_byte(ch);
    }

    // Inserting copies from the right end backwards, so no cell is overwritten before it is
    // copied, and the last character drops out: in a field of four, ABCD with X typed on B becomes
    // AXBC. Once the last cell is filled, pos_ is length + 1 and further characters are ignored.
    void type(unsigned char ch) {
        if (pos_ > r_.length) return;
        if (insert_)
            for (int c = last_col() - 1; c >= cursor_; --c) put(c + 1, s_.char_at(r_.row, c));
        put(cursor_, ch);
        ++cursor_;
        ++pos_;
    }

    // ABCD with the cursor on B becomes ACD and a blank.
    void delete_at_cursor() {
        if (pos_ > r_.length) return;
        for (int c = cursor_; c < last_col(); ++c) put(c, s_.char_at(r_.row, c + 1));
        put(last_col(), kBlank);
    }

    void edit(int k) {
        if (k == key::Del || k == key::CtrlG) {
            delete_at_cursor();
        } else if (k == key::Backspace) {
            if (cursor_ != r_.column) {
                // Stepping back first brings pos_ from length + 1 into the field again, since
                // delete_at_cursor does nothing beyond it.
                --cursor_;
                --pos_;
                s_.show_cursor(false);
                delete_at_cursor();
            }
        } else if (k == key::Left) {
            if (pos_ > 1) --cursor_, --pos_;
        } else if (k == key::Right) {
            if (pos_ < r_.length) ++cursor_, ++pos_;
        } else if (k == key::Ins) {
            insert_ = !insert_;
        }
        // Set even if nothing moved: Left on the first column, then Enter, has the field read as
        // changed.
        last_edit_ = true;
    }

    // Enter, or Up/Down on the first column. Nothing when a check sends the user back.
    std::optional<FieldResult> finish(int k) {
        // The unchanged outcomes return before the cells are read, with empty text and number 0,
        // so the caller must keep its own value. UpChanged goes on to the same reading and number
        // check as Changed.
        FieldResult res;
        if (k == key::Up) {
            if (!last_edit_) return FieldResult{Outcome::UpUnchanged, "", 0, false};
            res.outcome = Outcome::UpChanged;
        } else if (!last_edit_ && (k == key::Down || cursor_ == r_.column)) {
            res.outcome = Outcome::NextUnchanged;
            res.untouched_enter = numeric_ && k == key::Enter;
            return res;
        }
        if (!numeric_) {
            for (int c = r_.column; c <= last_col(); ++c)
                if (s_.char_at(r_.row, c) != kBlank) res.text += static_cast<char>(s_.char_at(r_.row, c));
            return res;
        }
        Checked checked = read_number_field(s_, r_);
        if (checked.refused) {
            ShowInputError(p_, german(*checked.refused));
            return std::nullopt;
        }
        res.text = std::move(checked.text);
        res.number = brixo95::number_of_entry(res.text);
        return res;
    }

    Display& p_;
    TextScreen& s_;
    const FieldRequest& r_;
    const bool numeric_;
    int cursor_;
    // Moves together with cursor_: pos_ equals cursor_ - r_.column + 1.
    int pos_ = 1;
    bool insert_ = false;
    bool last_edit_ = false;  // the last key was an editing key
};

}  // namespace

FieldResult EditTextField(Display& p, const FieldRequest& request) {
    return Editor(p, request, false).run();
}

FieldResult EditNumberField(Display& p, const FieldRequest& request) {
    return Editor(p, request, true).run();
}

void ShowInputError(Display& p, std::string_view utf8_message) {
    p.beep();
    if (p.form_context == FormContext::NetPayForm) return;
    // Blanked first, since a message shorter than the text before it would leave that text's end
    // standing.
    p.at(hint::kRow, hint::kColumn, p.colours.TextColour, p.blank_hint);
    ShowHint(p, utf8_message);
    ShowHint(p, "                      <─┘", 53);
    PromptKey(p);
    ShowHint(p, p.esc_hint);
}

}  // namespace ui
