#pragma once
// The net pay screens on a headless console with the shipped settings.
#include <initializer_list>
#include <string>
#include <vector>

#include "netpay_screens/net_pay.h"
#include "platform/keys.h"
#include "shell/shell.h"
#include "test_support.h"

inline constexpr payroll::Direction kGrossToNet = payroll::Direction::gross_to_net;
inline constexpr payroll::Direction kNetToGross = payroll::Direction::net_to_gross;

// Records what the screen showed: at each display without a key the gross wage of the
// result column and the hint line (the trials of a search), at each key the whole screen.
struct RecordingConsole : HeadlessConsole {
    struct Shown {
        std::string gross, hint;
    };
    std::vector<Shown> shown;
    std::vector<VideoMemory> at_keys;  // the screen whenever a key was asked for
    int read_key(const VideoMemory& v) override {
        at_keys.push_back(v);
        return HeadlessConsole::read_key(v);
    }
    void show(const VideoMemory& v) override {
        HeadlessConsole::show(v);
        auto text = [&](int row, int col, int count) {
            std::string out;
            for (int c = col; c < col + count; ++c) out += static_cast<char>(v.at(row, c).ch);
            return out;
        };
        shown.push_back({text(4, 69, 10), text(21, 3, 76)});
    }
};

// A bare text screen for the drawings of state alone: every cell a '#' first, so that what
// a drawing leaves alone shows, and colour pairs that all differ.
struct LayoutScreen : ::testing::Test {
    static constexpr ui::ColourPair kUntouched{8, 0};
    const ui::Colours colours{.TextColour = {7, 1}, .BarColour = {0, 7}, .TitleColour = {15, 1},
                          .WindowFrameColour = {4, 1}, .WindowTextColour = {14, 1}, .PanelColour = {11, 1},
                          .HintColour = {0, 3}};
    ui::TextScreen s;

    LayoutScreen() { s.video().cells.fill(Cell{'#', attribute_of(kUntouched)}); }

    std::string row(int r, int col = 1, int count = kCols) const { return s.row_text(r, col, count); }
    // The cells' colour pairs as letters: T text, B bar, I title, F window frame, W window
    // text, P panel, H hint, # untouched, ? none of these.
    std::string paint(int r, int col = 1, int count = kCols) const {
        const std::pair<char, ui::ColourPair> legend[] = {
            {'T', colours.TextColour},        {'B', colours.BarColour},        {'I', colours.TitleColour},
            {'F', colours.WindowFrameColour}, {'W', colours.WindowTextColour}, {'P', colours.PanelColour},
            {'H', colours.HintColour},        {'#', kUntouched}};
        std::string out;
        for (int c = col; c < col + count; ++c) {
            char letter = '?';
            for (const auto& [l, pair] : legend)
                if (s.colour_at(r, c) == pair) letter = l;
            out += letter;
        }
        return out;
    }
    // The same for the printed characters only: a blank, which may stand in either, as '.'.
    std::string ink(int r, int col, int count) const {
        std::string out = paint(r, col, count);
        const std::string bytes = s.row_bytes(r, col, count);
        for (std::size_t k = 0; k < out.size(); ++k)
            if (bytes[k] == ' ') out[k] = '.';
        return out;
    }
};

struct NetPayScreen : ScratchTest {
    RecordingConsole con;
    program::Program p{con, dir};

    NetPayScreen() {
        write_file(dir / "Stamm.dat", kShippedStamm);
        shell::start_up(p);
        shell::draw_main_menu(p);  // colours and printer codes as at every menu display
    }

    // How a run of the dialogue ended.
    struct Run {
        bool waiting = false;  // still waiting for a key when the script ran out
        bool resumed = false;  // left by ResumeAt (Esc in a field, the error handler)
        ui::Entry entry = ui::Entry::End;
    };

    Run run(ui::Entry e) {
        Run r;
        try {
            r.entry = netpay_screens::run_net_pay(p, e);
        } catch (const KeyScriptEnded&) {
            r.waiting = true;
        } catch (const ui::ResumeAt& at) {
            r.resumed = true;
            r.entry = at.entry;
        }
        return r;
    }

    Run open(payroll::Direction direction) {
        p.pcase.direction = direction;
        p.form_context = ui::FormContext::Other;
        return run(ui::Entry::NetPayForm);
    }

    void keys(std::initializer_list<int> ks) {
        for (int k : ks) con.push(k);
    }
    void enter(int times = 1) {
        for (int i = 0; i < times; ++i) con.push(key::Enter);
    }
    // Typed text and Enter.
    void entry(const std::string& text) {
        con.type(text);
        con.push(key::Enter);
    }

    // The monthly class I case of 4000 DM with all defaults, typed from the first field.
    void case_4000() {
        enter(8);       // table, kind, fund, four liabilities, Altersentlastung
        entry("1");     // Steuerklasse
        enter(3);       // Kinderfreibeträge, Freibetrag, Versorgungsbezüge
        entry("4000");  // BRUTTOLOHN
        enter(3);       // both wages taken over, no deduction
    }

    std::string row(int r, int col, int count) const { return p.screen.row_text(r, col, count); }
    std::string hint() const { return hint_text(p.screen); }
};
