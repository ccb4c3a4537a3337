// brixo95 sheets: the result sheet of every row of a staff list, exactly as the net pay
// form prints it with D, as a PDF (a page a sheet) or as the printer's bytes.
#include <CLI/CLI.hpp>
#include <fstream>
#include <memory>
#include <optional>

#include "cli/commands.h"
#include "cli/pdf_command.h"
#include "printer/printer_port.h"
#include "records/messages.h"
#include "records/sheet_rows.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// Sheets between two progress updates: none at 999, one at 1000, the next at 2000.
constexpr std::uint64_t kProgressEvery = 1000;

// Inherits the row options, so the same object that the parser fills can be passed to sheet_rows()
// as it is.
struct SheetsOptions : SheetRowsOptions {
    std::string input = "-";
    std::optional<fs::path> stamm;
    std::string output;  // the PDF
    std::string prn;     // or the printer's bytes
};

// Prints the sheet of every accepted row to the port, one printout each as the screens
// print them; `where` names the port's file in messages.
SheetRows print_sheets(std::istream& in, Io& io, const SheetsOptions& o, const payroll::MasterData& m,
                       PrinterPort& port, const std::string& where) {
    std::uint64_t printed = 0;
    // The lambda gets the lines of one sheet at a time. The name is set before the first line and
    // finish() comes after the last, so each sheet is a printout of its own; close() then lets go
    // of the file until the next sheet.
    SheetRows done = sheet_rows(in, io.err, o, m, [&](const std::vector<std::string>& lines) {
        try {
            port.name_printout("Nettolohn");
            for (const std::string& line : lines) port.print_line(line);
            port.finish();
            port.close();
        } catch (const std::exception& e) {
            // Closes the port on the failed path too, then turns the error into a Failure that
            // names the output.
            port.close();
            throw Failure("the printer's bytes cannot be written to {1}: {2}", {where, e.what()});
        }
        // The count is raised only when `err` is a terminal, because && stops at the first false
        // operand.
        if (io.err_is_terminal && ++printed % kProgressEvery == 0)
            io.err << "\rbrixo95 sheets: " << tr("{1} sheets", {std::to_string(printed)}) << std::flush;
    });
    // Ends the progress line, which exists only from 1000 sheets on, so the refusals below start
    // on a line of their own.
    if (io.err_is_terminal && done.sheets >= kProgressEvery) io.err << '\n';
    done.refused.tell(io.err);
    return done;
}

void run_sheets(Io& io, const SheetsOptions& o) {
    // Equal means both are empty or both are given; exactly one output must be named. The inner
    // test tells which of the two messages applies.
    if (o.output.empty() == o.prn.empty())
        throw Failure(o.output.empty() ? message("sheets needs -o FILE.pdf or --prn FILE") : message("-o and --prn cannot both be given"));
    // Taken before the settings are loaded: --stamm may also be "-", and only one file of a
    // command can be standard input.
    std::istream* in = o.input == "-" ? &take_standard_input(io, "the CSV input") : nullptr;
    const payroll::MasterData m = load_settings(o.stamm, io);
    std::ifstream file;
    if (!in) {
        std::error_code ec;
        // On Linux a stream can open a folder and fails only on reading, so this is tested first.
        // With the error code the test does not throw; a path that cannot be examined falls
        // through to the open below.
        if (fs::is_directory(o.input, ec)) throw Failure("the input {1} is a folder", {o.input});
        file.open(o.input, std::ios::binary);
        if (!file) throw Failure("the input {1} cannot be opened", {o.input});
        in = &file;
    }
    // Set once the options, settings and input have passed, before the first sheet is printed.
    io.ran = true;
    if (!o.prn.empty()) {
        // The port appends each sheet to the output's file.
        CommandOutput out(o.prn, io.out);
        PrinterPort port(out.file());
        const SheetRows p = print_sheets(*in, io, o, m, port, out.shown());
        // Comes before the summary, so the number of sheets is not announced before the output is
        // completed.
        out.finish();
        const std::string sheets = tr(p.sheets == 1 ? "{1} sheet" : "{1} sheets", {std::to_string(p.sheets)});
        if (out.to_standard_output()) io.err << "brixo95: " << tr("{1} to standard output", {sheets}) << '\n';
        else io.out << o.prn << ": " << sheets << '\n';
        // Refused rows do not hold back the sheets of the others: 9 printed and 1 refused still
        // gives status_refused.
        io.status = p.refused.count > 0 ? status_refused : status_ok;
        return;
    }
    // The bytes in a file of their own, then onto pages as `brixo95 pdf` puts them.
    output_file::Scratch bytes;
    // Declared after `bytes`, so the port is destroyed before the scratch file it writes to.
    PrinterPort port(bytes.path());
    // The port is closed after each sheet, so the bytes can be read back by path as soon as this
    // returns.
    const SheetRows p = print_sheets(*in, io, o, m, port, "a temporary file");
    PdfOptions pdf;
    pdf.input = bytes.path().string();
    pdf.output = o.output;
    // Without a sheet the conversion is not started, so no PDF is made and an existing one is left
    // alone.
    const int status = p.sheets == 0 ? status_refused : run_pdf_conversion(pdf, io.out, io.err, io.err_is_terminal);
    if (p.sheets == 0) io.err << "brixo95: " << tr("no row gave a sheet: no PDF written") << '\n';
    // A failed or stopped conversion outranks refused rows: status 130 stays 130 even with a row
    // refused. If the PDF was written, one refused row still gives status_refused.
    io.status = status != status_ok ? status : p.refused.count > 0 ? status_refused : status_ok;
}

}  // namespace

void add_sheets_command(CLI::App& app, Io& io) {
    // The callback shares ownership, since the options are filled and used after this function
    // returns.
    auto o = std::make_shared<SheetsOptions>();
    CLI::App* sheets = app.add_subcommand("sheets", "Print the result sheet of every CSV row, as the net pay form prints it");
    sheets->add_option("input", o->input, "CSV file with a header row, or - for standard input (the default)")
        ->type_name("FILE");
    add_stamm_option(*sheets, o->stamm);
    sheets->add_option("-o,--output", o->output, "PDF file: one A4 page a sheet")->type_name("FILE");
    sheets->add_option("--prn", o->prn, "Write the printer's bytes instead, one sheet after the other (- for standard output)")
        ->type_name("FILE");
    sheets->add_option("--heading-column", o->heading_column,
                       "Column with each sheet's heading (default: heading or Überschrift, else Name or "
                       "Mitarbeiter, if there; else none)");
    sheets->add_option("--printer-type", o->printer_type, "Printer type 1-4 (default: the settings')")
        ->check(CLI::Range(1, 4));
    // Fills o->list, the same member that --excel and --decimal-comma write to below, so they
    // reach sheet_rows() together.
    add_case_list_options(*sheets, o->list);
    sheets->add_flag("--explain", o->explain,
                     "After each sheet its proof (Berechnungsnachweis): every step with its rule and source");
    sheets->add_flag("--excel", o->list.excel,
                     "CSV as German Excel writes it: ; delimiter, Windows-1252, numbers as with --decimal-comma");
    sheets->add_flag("--decimal-comma", o->list.decimal_comma,
                     "Values as German writes numbers: a decimal comma, points between groups of three digits");
    sheets->footer(
        "Columns as for brixo95 calc; the heading is taken as if typed into the form's heading\n"
        "field (at most 47 characters of code page 437). A row that is refused gets no sheet and\n"
        "is named on standard error.\n"
        "Exit status: 0 every row printed, 1 some row refused, 2 could not run.\n"
        "Example:\n"
        "  brixo95 sheets staff.csv -o slips.pdf");
    sheets->callback([&io, o] { run_sheets(io, *o); });
}

}  // namespace cli
