#pragma once
// All state of the run in one place, passed by reference to every screen.
#include <filesystem>
#include <optional>
#include <string>

#include "payroll/master_data.h"
#include "payroll/payroll_case.h"
#include "platform/console.h"
#include "printer/printer_codes.h"
#include "printer/printer_port.h"
#include "screen/text_screen.h"

struct Colours {
    ColourPair TextColour;
    ColourPair BarColour;
    ColourPair TitleColour;
    ColourPair WindowFrameColour;
    ColourPair WindowTextColour;
    ColourPair PanelColour;
    ColourPair HintColour;
};

struct Program {
    explicit Program(Console& c, std::filesystem::path working_folder = ".")
        : console(c), folder(std::move(working_folder)), printer(folder / "LPT1.PRN") {}

    Console& console;
    std::filesystem::path folder;  // where Stamm.dat, Direkt.dat and LPT1.PRN live
    TextScreen screen;

    MasterData master;
    PayrollCase pcase;

    int colour_scheme = 0;  // 0 before the first menu, 1 monochrome, 2 colour
    Colours colours;        // all 0 on 0 before the first menu
    std::string form_context = "0";  // "1" while the net pay form runs: input errors only beep
    int menu_selection = 1;

    // Hint line texts.
    std::string esc_hint;    // 77 characters
    std::string wk_hint;     // 77 characters
    std::string blank_hint;  // 76 blanks

    PrinterCodes printer_codes;
    PrinterPort printer;

    // Small dialogue values that live for the whole run.
    std::string print_heading;          // heading of the result sheet
    double pension_contribution = 0;    // company pension comparison: monthly contribution
    double pension_liability = 0;       //   0 free of social insurance, 1 liable
    double income_tax_table = 0;        // income tax screen: 1 Grundtabelle, 2 Splittingtabelle
    double print_table = 0;             // table printing: table number 1-10
    double print_from = 0;              //   from amount
    double print_to = 0;                //   to amount
    PayrollCase table_saved_case;       //   the case inputs it changes, put back at the end
    bool table_inputs_saved = false;

    // Keyboard and speaker, with the screen shown first.
    int read_key() { return console.read_key(screen.video()); }
    std::optional<int> poll_key() { return console.poll_key(screen.video()); }
    void beep() { console.beep(); }
    void show() { console.show(screen.video()); }

    // Shortcuts for writing at a place in a colour pair.
    void at(int row, int col, ColourPair c, std::string_view utf8) {
        screen.colour(c);
        screen.locate(row, col);
        screen.print(utf8);
    }
};
