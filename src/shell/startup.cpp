/*
 * Carries the program from set-up to exit. run_program calls start_up once, then loops over
 * run_entry, whose return value is the next entry to run. Features can also leave by exception:
 * ResumeAt names the next entry, EndProgram carries the exit status, and a RuntimeError goes to
 * HandleError. run_on_terminal wraps the run it is given and restores the terminal however that
 * run ends.
 */
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>

#include "masterdata/master_data_file.h"
#include "masterdata/master_data_screens.h"
#include "netpay_screens/net_pay.h"
#include "platform/instructions_viewer.h"
#include "platform/terminal_console.h"
#include "program/program.h"
#include "screen/error_handler.h"
#include "screen/hint_line.h"
#include "screen/toolkit.h"
#include "shell/shell.h"
#include "table_screens/income_tax_screen.h"
#include "table_screens/table_printing.h"

namespace shell {

void start_up(program::Program& p) {
    ui::DetectVideoSegment(p.console);
    p.esc_hint = ui::hint::kEsc;
    p.wk_hint = ui::hint::kWeiterKorrektur;
    p.blank_hint = std::string(76, ' ');
    guarded(p, ui::Activity::Other, [&] { masterdata::load_master_data(p); });
    payroll::PayrollCase& c = p.pcase;
    // Set after the load, so these values stand whatever it put into the case. A table_kind of 1
    // means the general table; wage_heading tests for 2.
    c.pay_period_table = c.table_kind = c.fund_choice = 1;
    c.pension_insured = c.unemployment_insured = c.care_insured = c.church_taxable = 1;
}

namespace {

ui::Entry show_instructions(program::Program& p) {
    ResetScreen(p.screen);
    // A false result becomes an error inside the guard, so it is handled under the Instructions
    // activity like any other error there.
    guarded(p, ui::Activity::Instructions, [&] {
        if (!view_text_file(p.console, p.screen.video(), p.folder / "BEDIENUNG.DOC"))
            raise_error(err::FileNotFound, place::Instructions);
    });
    return ui::Entry::MainMenuTop;
}

}  // namespace

ui::Entry run_entry(program::Program& p, ui::Entry entry) {
    switch (entry) {
        case ui::Entry::MainMenuEntry:
            // Clears the flag that start_printing sets for a table printout. MainMenuTop enters
            // below this line and leaves the flag as it is.
            p.pcase.wage_tax_only = false;
            [[fallthrough]];
        case ui::Entry::MainMenuTop:
            draw_main_menu(p);
            return main_menu_keys(p);
        case ui::Entry::NetPayForm:
        case ui::Entry::NetPayRedraw:
        case ui::Entry::NetPayNextCase:
        case ui::Entry::ResultKeyPrompt:
        case ui::Entry::PensionComparison: return netpay_screens::run_net_pay(p, entry);
        case ui::Entry::MasterDataScreens: return masterdata::run_master_data_screens(p);
        case ui::Entry::IncomeTaxScreen: return table_screens::run_income_tax_screen(p);
        case ui::Entry::TablePrinting:
        case ui::Entry::TablePrintEnd:
        case ui::Entry::TablePrintAfterEject: return table_screens::run_table_printing(p, entry);
        case ui::Entry::Instructions: return show_instructions(p);
        case ui::Entry::End: break;
    }
    return ui::Entry::End;
}

int run_program(program::Program& p) {
    try {
        start_up(p);
    } catch (const ui::EndProgram& e) {
        return e.status;
    }
    ui::Entry entry = ui::Entry::MainMenuEntry;
    for (;;) {
        try {
            // Tested inside the try, so an error while clearing the screen still reaches the
            // handlers below.
            if (entry == ui::Entry::End) {
                p.screen.colour(7, 0);
                p.screen.clear();
                p.show();
                return 0;
            }
            entry = run_entry(p, entry);
        } catch (const ui::ResumeAt& r) {
            entry = r.entry;
        } catch (const ui::EndProgram& e) {
            return e.status;
        } catch (const RuntimeError& e) {
            // A risky step outside any guard: the handler still decides, and whatever it
            // lets continue continues at the main menu.
            try {
                // HandleError may itself throw ResumeAt or EndProgram. Handlers of the same try do
                // not catch what one of them throws, hence the inner try.
                HandleError(p, e, ui::Activity::Other);
                entry = ui::Entry::MainMenuEntry;
            } catch (const ui::ResumeAt& r) {
                entry = r.entry;
            } catch (const ui::EndProgram& x) {
                return x.status;
            }
        }
    }
}

namespace {

// Not owned. A terminate handler takes no arguments, so it can reach the terminal only through a
// global; set only while run_on_terminal is active.
TerminalConsole* g_terminal = nullptr;

void give_up(const char* message) {
    // The terminal is given back first, so that the message appears on the ordinary screen.
    if (g_terminal != nullptr) g_terminal->restore();
    std::fprintf(stderr, "brixo95: %s\n", message);
    std::fflush(stderr);
}

// A terminate handler must not return. _exit skips static destructors and exit handlers, which is
// why give_up flushes stderr itself.
[[noreturn]] void on_terminate() {
    give_up("Unerwarteter Programmfehler - das Programm wurde beendet.");
    ::_exit(1);
}

}  // namespace

int run_on_terminal(TerminalConsole& terminal, const std::function<int()>& run) {
    g_terminal = &terminal;
    const std::terminate_handler before = std::set_terminate(on_terminate);
    // Stays 1 when run() throws.
    int status = 1;
    try {
        status = run();
        terminal.restore();
    } catch (const std::bad_alloc&) {
        give_up("Nicht genug Arbeitsspeicher - das Programm wurde beendet.");
    } catch (...) {
        give_up("Unerwarteter Programmfehler - das Programm wurde beendet.");
    }
    // The old handler returns before the pointer is cleared, so on_terminate is never installed
    // without a terminal to restore.
    std::set_terminate(before);
    g_terminal = nullptr;
    return status;
}

}  // namespace shell
