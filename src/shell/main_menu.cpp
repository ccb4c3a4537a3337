/*
 * Paints the main menu and turns key presses into the entry point of the chosen feature.
 * draw_main_menu has to run before main_menu_keys: it settles the colours and printer codes,
 * paints the frame and sets menu_selection to 1, which the key loop then moves and finally reads.
 * The frame and the highlight bar both take their texts and rows from one item table, so table and
 * frame geometry must agree.
 */
#include <cstdio>
#include <string>

#include "platform/keys.h"
#include "printer/printer_codes.h"
#include "program/program.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"
#include "shell/shell.h"

namespace shell {

namespace {

struct MenuItem {
    // Even rows from 6 in steps of 2, in menu order: frame_row finds an item by its row,
    // write_item by its number.
    int row;
    const char* text;
};

constexpr MenuItem kItems[7] = {
    {6, "Nettolohnberechnung"}, {8, "Stammdatenerfassung"}, {10, "Einkommensteuer"},
    {12, "Tabellen drucken"},   {14, "Netto ──> Brutto"},   {16, "Bedienungshinweise"},
    {18, "Ende"},
};

std::string repeat(const char* utf8, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += utf8;
    return out;
}

// The 22 rows of the menu frame, screen rows 1-22.
std::string frame_row(int row) {
    const std::string inner_gap = std::string(26, ' ');
    const std::string outer_gap = std::string(27, ' ');
    switch (row) {
        case 1: return "╔" + repeat("═", 78) + "╗";
        case 4:
        case 20: return "╠" + repeat("═", 78) + "╣";
        case 22: return "╚" + repeat("═", 78) + "╝";
        case 2:
        case 3:
        case 21: return "║" + std::string(78, ' ') + "║";
        case 5: return "║" + inner_gap + "┌" + repeat("─", 23) + "┐" + outer_gap + "║";
        case 19: return "║" + inner_gap + "└" + repeat("─", 23) + "┘" + outer_gap + "║";
        default: break;
    }
    // Rows 6 to 18 arrive here. Even ones hold an item, so row 10 gives (10 - 6) / 2 = 2,
    // "Einkommensteuer"; odd ones are the rules between items.
    if (row % 2 == 0) {
        std::string text = kItems[(row - 6) / 2].text;
        // Pad by characters, not bytes: "──" is three bytes each in UTF-8.
        int shown = 0;
        // Bytes of the form 10xxxxxx continue a character and are not counted: "Netto ──> Brutto"
        // has 20 bytes but 16 characters, so 5 blanks follow. Item texts must stay within 21
        // characters.
        for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
        return "║" + inner_gap + "│  " + text + std::string(21 - shown, ' ') + "│" + outer_gap + "║";
    }
    return "║" + inner_gap + "│" + repeat("─", 23) + "│" + outer_gap + "║";
}

// `item` counts from 1. Column 30 with a leading blank puts the text at column 31, exactly where
// frame_row has it, so repainting never shifts it.
void write_item(program::Program& p, int item, ui::ColourPair c) {
    p.at(kItems[item - 1].row, 30, c, std::string(" ") + kItems[item - 1].text + " ");
}

const ui::Colours kMono = {{7, 0}, {0, 7}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}};
const ui::Colours kColour = {{15, 1}, {15, 4}, {14, 1}, {4, 1}, {14, 1}, {11, 1}, {10, 1}};

}  // namespace

void choose_colours(program::Program& p) {
    const double monitor = p.master.monitor_type;
    // The video mode also decides for a monitor type outside 0-2 as long as no scheme has been
    // chosen yet (colour_scheme 0).
    if (monitor == 0 || (p.colour_scheme == 0 && !(monitor == 1 || monitor == 2))) {
        int mode = ui::GetVideoMode(p.console);
        p.colour_scheme = (mode == 1 || mode == 3) ? 2 : 1;
    } else if (monitor == 1) {
        p.colour_scheme = 1;
    } else if (monitor == 2) {
        p.colour_scheme = 2;
    }
    p.colours = p.colour_scheme == 2 ? kColour : kMono;
}

void draw_main_menu(program::Program& p) {
    choose_colours(p);
    const Date d = p.console.today();
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", d.day % 100, d.month % 100, d.year % 10000);
    SetPrinterCodes(p.printer_codes, p.master.printer_type);
    ui::TextScreen& s = p.screen;
    ResetScreen(s);
    s.show_cursor(false);
    // The frame goes first, since its rows 2 and 3 are blank inside and would wipe out the date
    // and titles.
    for (int row = 1; row <= 22; ++row) p.at(row, 1, p.colours.TextColour, frame_row(row));
    p.at(2, 69, p.colours.TextColour, date);
    p.at(2, 26, p.colours.TitleColour, "BRIXO 95 / V. 3.6");
    p.at(3, 31, p.colours.TitleColour, "gültig ab 01.01.95");
    ShowHint(p, "Bitte wählen Sie  ↑↓");
    p.menu_selection = 1;
    write_item(p, 1, p.colours.BarColour);
    s.colour(p.colours.TextColour);
}

ui::Entry main_menu_keys(program::Program& p) {
    for (;;) {
        const int k = p.read_key();
        if (k == key::Enter) {
            p.screen.colour(p.colours.TextColour);
            static constexpr ui::Entry kDispatch[7] = {
                ui::Entry::NetPayForm,    ui::Entry::MasterDataScreens, ui::Entry::IncomeTaxScreen,
                ui::Entry::TablePrinting, ui::Entry::NetPayForm,        ui::Entry::Instructions,
                ui::Entry::End};
            const int item = p.menu_selection;
            p.form_context = ui::FormContext::Other;
            p.screen.locate(1, 1, false);
            // Items 1 and 5 open the same form; only the direction set here tells them apart.
            if (item == 1) p.pcase.direction = payroll::Direction::gross_to_net;
            if (item == 5) p.pcase.direction = payroll::Direction::net_to_gross;
            return kDispatch[item - 1];
        }
        if (k != key::Down && k != key::Up) {
            p.beep();
            continue;
        }
        int& sel = p.menu_selection;
        sel += k == key::Down ? 1 : -1;
        if (sel == 0) sel = 7;
        if (sel == 8) {
            write_item(p, 7, p.colours.TextColour);
            sel = 1;
        }
        // Both neighbours are repainted because the direction of the move is no longer known here;
        // one of them carried the bar. Up from item 1 makes sel 0, then 7: items 6 and 1 turn
        // plain and the bar lands on 7.
        write_item(p, sel == 1 ? 7 : sel - 1, p.colours.TextColour);
        write_item(p, sel == 7 ? 1 : sel + 1, p.colours.TextColour);
        write_item(p, sel, p.colours.BarColour);
        p.screen.colour(p.colours.TextColour);
    }
}

}  // namespace shell
