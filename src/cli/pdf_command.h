#pragma once
// brixo95 pdf [LPT1.PRN|-] [-o FILE.pdf|-] [--form-lines N]: a print file to an A4 PDF ("-":
// standard input, standard output); and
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

// With --pdf: the port hands each finished printout to the archive, whose worker makes the
// PDFs while the screens go on. vprinter::check_font() first, before the screens start.
void archive_printouts(PrinterPort& port, vprinter::PrintoutArchive& archive);

// After the screens: waits for the PDFs still being made, with a line on `err` saying so;
// SIGINT, SIGTERM and SIGHUP stop it (no partial PDF). Names every printout without a PDF
// on `err`. Returns 0, status_failed when a PDF is missing, 128 + the signal when stopped.
int finish_printouts(vprinter::PrintoutArchive& archive, std::ostream& err);

}  // namespace cli
