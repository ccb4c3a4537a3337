#pragma once
// brixo95 pdf [LPT1.PRN] [-o FILE.pdf] [--form-lines N]: a print file to an A4 PDF; and
// brixo95 --pdf: the screens, with every printout also put in a PDF of its own.
#include <ostream>
#include <string>

#include "printer/printer_port.h"
#include "printer/printout_archive.h"
#include "printer/virtual_printer.h"

namespace cli {

struct PdfOptions {
    std::string input = "LPT1.PRN";
    std::string output;  // empty: the input's name with .pdf
    int form_lines = vprinter::kDefaultFormLines;
};

// Converts; returns the exit status: 0 done, 1 nothing in the file that would have been
// printed, 2 could not run, 128 + the signal when Ctrl-C (SIGINT, SIGTERM, SIGHUP) stopped
// it. Progress goes to `err` when `err_is_terminal`.
int run_pdf_conversion(const PdfOptions& options, std::ostream& out, std::ostream& err, bool err_is_terminal);

// With --pdf: the port hands each finished printout to the archive. vprinter::check_font()
// first, before the screens start.
void archive_printouts(PrinterPort& port, vprinter::PrintoutArchive& archive);

}  // namespace cli
