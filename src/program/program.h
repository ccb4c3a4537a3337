#pragma once
// All state of the run in one place, passed by reference to every screen: the screen side
// (Display) with the settings, the case, the printer and the dialogue values.
#include <filesystem>
#include <string>

#include "payroll/master_data.h"
#include "payroll/payroll_case.h"
#include "printer/printer_codes.h"
#include "printer/printer_port.h"
#include "screen/display.h"

namespace program {

struct Program : ui::Display {
    explicit Program(Console& c, std::filesystem::path working_folder = ".")
        : ui::Display(c), folder(std::move(working_folder)), printer(folder / "LPT1.PRN") {}

    std::filesystem::path folder;  // where Stamm.dat, Direkt.dat and LPT1.PRN live

    payroll::MasterData master;
    payroll::PayrollCase pcase;

    int menu_selection = 1;

    PrinterCodes printer_codes;
    PrinterPort printer;

    // Small dialogue values that live for the whole run.
    std::string print_heading;          // heading of the result sheet
    double direct_insurance_contribution = 0;  // company pension comparison: the contribution
    double direct_insurance_liable = 0;        //   0 free of social insurance, 1 liable
    double income_tax_table = 0;        // income tax screen: 1 Grundtabelle, 2 Splittingtabelle
    double print_table = 0;             // table printing: table number 1-10
    double print_from = 0;              //   from amount
    double print_to = 0;                //   to amount
    payroll::PayrollCase table_saved_case;       //   the case inputs it changes, put back at the end
    bool table_inputs_saved = false;
};

}  // namespace program
