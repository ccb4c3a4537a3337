#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/pdf_command.h"
#include "platform/terminal_console.h"
#include "screen/program.h"
#include "shell/shell.h"

namespace {

int run_screens(bool pdf) {
    if (pdf) {
        try {
            vprinter::check_font();
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 2;
        }
    }
    TerminalConsole console;
    Program program(console);
    vprinter::PrintoutArchive archive(program.folder);
    if (pdf) archive_printouts(program.printer, archive);
    const int status = run_program(program);
    console.restore();
    for (const std::string& f : archive.failures()) std::cerr << "Keine PDF: " << f << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc <= 1) return run_screens(false);
    CLI::App app("BRIXO 95 / V. 3.6");
    PdfCommand command;
    bool pdf = false;
    CLI::App* sub = add_pdf_command(app, command);
    add_pdf_flag(app, pdf);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    if (sub->parsed()) return run_pdf_command(command, std::cout, std::cerr);
    return run_screens(pdf);
}
