/*
 * Starts the program, runs the dispatcher loop and guards the terminal around the whole run. Each
 * feature returns the next entry point or throws ResumeAt, and the loop carries on from there
 * until End or EndProgram supplies a status. Runtime errors that reach the loop go to the error
 * handler, which may itself resume or end the run. Outside all this, run_on_terminal catches what
 * still escapes and restores the terminal before a message is printed.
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

void start_up(Program& p) {
    DetectVideoSegment(p.console);
    p.esc_hint = hint::kEsc;
    p.wk_hint = hint::kWeiterKorrektur;
    p.blank_hint = std::string(76, ' ');
    guarded(p, Activity::Other, [&] { load_master_data(p); });
    payroll::PayrollCase& c = p.pcase;
    c.pay_period_table = c.table_kind = c.fund_choice = 1;
    c.pension_insured = c.unemployment_insured = c.care_insured = c.church_taxable = 1;
}

namespace {

// A viewer that reports failure is turned into a file-not-found error inside the guard, so it is
// handled as an error of the instructions. Going back to MainMenuTop leaves wage_tax_only
// unchanged.
Entry show_instructions(Program& p) {
    ResetScreen(p.screen);
    guarded(p, Activity::Instructions, [&] {
        if (!view_text_file(p.console, p.screen.video(), p.folder / "BEDIENUNG.DOC"))
            raise_error(err::FileNotFound, place::Instructions);
    });
    return Entry::MainMenuTop;
}

}  // namespace

// The features call no one to continue: they return, and the entry they hand back decides the next
// call. NetPay and table printing receive the entry itself because several entry points share one
// function.
Entry run_entry(Program& p, Entry entry) {
    switch (entry) {
        case Entry::MainMenuEntry:
            p.pcase.wage_tax_only = false;
            [[fallthrough]];
        case Entry::MainMenuTop:
            draw_main_menu(p);
            return main_menu_keys(p);
        case Entry::NetPayForm:
        case Entry::NetPayRedraw:
        case Entry::NetPayNextCase:
        case Entry::ResultKeyPrompt:
        case Entry::PensionComparison: return run_net_pay(p, entry);
        case Entry::MasterDataScreens: return run_master_data_screens(p);
        case Entry::IncomeTaxScreen: return run_income_tax_screen(p);
        case Entry::TablePrinting:
        case Entry::TablePrintEnd:
        case Entry::TablePrintAfterEject: return run_table_printing(p, entry);
        case Entry::Instructions: return show_instructions(p);
        case Entry::End: break;
    }
    return Entry::End;
}

int run_program(Program& p) {
    try {
        start_up(p);
    } catch (const EndProgram& e) {
        return e.status;
    }
    Entry entry = Entry::MainMenuEntry;
    for (;;) {
        // The try block sits inside the loop, so a ResumeAt thrown deep in a feature unwinds it
        // and merely sets the next entry.
        try {
            if (entry == Entry::End) {
                p.screen.colour(7, 0);
                p.screen.clear();
                p.show();
                return 0;
            }
            entry = run_entry(p, entry);
        } catch (const ResumeAt& r) {
            entry = r.entry;
        } catch (const EndProgram& e) {
            return e.status;
        } catch (const RuntimeError& e) {
            // A risky step outside any guard: the handler still decides, and whatever it
            // lets continue continues at the main menu.
            try {
                // An exception thrown inside a catch block is not caught by the neighbouring ones,
                // so the handler's own ResumeAt and EndProgram need this inner try.
                handle_error(p, e, Activity::Other);
                entry = Entry::MainMenuEntry;
            } catch (const ResumeAt& r) {
                entry = r.entry;
            } catch (const EndProgram& x) {
                return x.status;
            }
        }
    }
}

namespace {

// Not owned; set only while run_on_terminal is running, so that the terminate handler, which takes
// no arguments, can reach the terminal.
TerminalConsole* g_terminal = nullptr;

void give_up(const char* message) {
    if (g_terminal != nullptr) g_terminal->restore();
    std::fprintf(stderr, "brixo95: %s\n", message);
    std::fflush(stderr);
}

// _exit skips destructors and exit handlers, so the terminal must be restored and stderr flushed
// by give_up beforehand.
[[noreturn]] void on_terminate() {
    give_up("Unerwarteter Programmfehler - das Programm wurde beendet.");
    ::_exit(1);
}

}  // namespace

int run_on_terminal(TerminalConsole& terminal, const std::function<int()>& run) {
    // Set before the handler is installed and cleared after the previous one is back, so
    // on_terminate finds the terminal at any time it can be called from here.
    g_terminal = &terminal;
    const std::terminate_handler before = std::set_terminate(on_terminate);
    // Stays 1 when `run` throws; only a normal return replaces it.
    int status = 1;
    try {
        status = run();
        terminal.restore();
    } catch (const std::bad_alloc&) {
        give_up("Nicht genug Arbeitsspeicher - das Programm wurde beendet.");
    } catch (...) {
        give_up("Unerwarteter Programmfehler - das Programm wurde beendet.");
    }
    std::set_terminate(before);
    g_terminal = nullptr;
    return status;
}
