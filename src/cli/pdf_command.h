#pragma once
// `brixo95 pdf [LPT1.PRN] [-o FILE.pdf] [--form-lines N]`: a print file to PDF; and the
// flag `--pdf`: every printout of the screens also as a PDF.
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "printer/printer_port.h"
#include "printer/pdf_writer.h"
#include "printer/printout_archive.h"

struct PdfCommand {
    std::string input = "LPT1.PRN";
    std::string output;  // empty: the input's name with ".pdf"
    int form_lines = 72;
};

// Registers the subcommand; after parsing, `(*sub)` was given when sub->parsed().
CLI::App* add_pdf_command(CLI::App& app, PdfCommand& command);
CLI::Option* add_pdf_flag(CLI::App& app, bool& pdf);

// Converts; returns the exit status (0 done, 1 nothing to print, 2 could not run, 128 +
// the signal when interrupted). Progress goes to standard error when it is a terminal.
int run_pdf_command(const PdfCommand& command, std::ostream& out, std::ostream& err);

// With `--pdf`: the port hands each finished printout to the archive. Check
// vprinter::check_font() first, before the screens start.
void archive_printouts(PrinterPort& port, vprinter::PrintoutArchive& archive);
