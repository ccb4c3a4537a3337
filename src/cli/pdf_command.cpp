// brixo95 pdf and --pdf: printouts through the virtual printer.
#include "cli/pdf_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>

#include "cli/commands.h"
#include "payroll/number_text.h"
#include "printer/pdf_conversion.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void on_stop(int sig) { g_stop = sig; }

// Ctrl-C (and SIGTERM, SIGHUP) stop the conversion between two pieces of input; the
// temporary PDF is removed on the way out.
class StopSignals {
public:
    StopSignals() {
        g_stop = 0;
        struct sigaction sa {};
        sa.sa_handler = on_stop;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &previous_[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[std::size(kSignals)];
};

std::string megabytes(std::uintmax_t bytes) {
    return payroll::fixed_text(static_cast<double>(bytes) / 1e6, 1) + " MB";
}

}  // namespace

int run_pdf_conversion(const PdfOptions& o, std::ostream& out, std::ostream& err, bool err_is_terminal) {
    const fs::path input = o.input;
    const fs::path output = o.output.empty() ? fs::path(input).replace_extension(".pdf") : fs::path(o.output);

    vprinter::ConversionOptions options;
    options.form_lines = o.form_lines;
    options.cancel = &g_stop;
    bool shown = false;
    auto last = std::chrono::steady_clock::now();
    if (err_is_terminal) {
        options.progress = [&](long pages, std::uintmax_t read, std::uintmax_t total) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < std::chrono::milliseconds(200)) return;
            last = now;
            err << "\rbrixo95 pdf: " << pages << " pages, " << megabytes(read) << " of " << megabytes(total)
                << " read " << std::flush;
            shown = true;
        };
    }
    const auto end_progress = [&] {
        if (shown) err << '\n';
    };

    StopSignals signals;
    try {
        const vprinter::ConversionResult r = vprinter::convert_to_pdf(input, output, options);
        end_progress();
        const vprinter::Skipped& s = r.skipped;
        if (s.total() > 0)
            err << "brixo95: pdf: skipped " << s.sequences << " unknown escape sequences, " << s.control_bytes
                << " stray control bytes, " << s.overflow << " characters past the right edge\n";
        out << output.string() << ": " << r.pages << (r.pages == 1 ? " page" : " pages") << " A4\n";
        return status_ok;
    } catch (const vprinter::ConversionError& e) {
        end_progress();
        err << "brixo95: pdf: " << e.what() << '\n';
        using Kind = vprinter::ConversionError::Kind;
        if (e.kind == Kind::Interrupted) return 128 + g_stop;
        return e.kind == Kind::Empty ? status_refused : status_failed;
    } catch (const vprinter::PdfError& e) {
        end_progress();
        err << "brixo95: pdf: " << e.what() << '\n';
        return status_failed;
    }
}

void archive_printouts(PrinterPort& port, vprinter::PrintoutArchive& archive) {
    port.set_printout_hook([&archive](const PrinterPort::Printout& p) {
        archive.add(p.file, p.begin, p.end, p.name.empty() ? "Druck" : p.name);
    });
}

void add_pdf_command(CLI::App& app, Io& io) {
    auto o = std::make_shared<PdfOptions>();
    CLI::App* pdf = app.add_subcommand("pdf", "Render a print file (what the screens printed to LPT1.PRN) to an A4 PDF");
    pdf->add_option("input", o->input, "Print file (default: LPT1.PRN in the current folder)")->type_name("FILE");
    pdf->add_option("-o,--output", o->output, "PDF file (default: the print file's name with .pdf)")
        ->type_name("FILE");
    pdf->add_option("--form-lines", o->form_lines, "Lines per page of endless paper (printer types 1 and 2)")
        ->check(CLI::Range(1, vprinter::kMaxFormLines))
        ->capture_default_str();
    pdf->footer(
        "Pages break at each form feed (printer types 3 and 4, PCL) and every --form-lines\n"
        "lines (the endless paper of types 1 and 2, ESC/P; on PCL too where no form feed came\n"
        "first); each printout starts on a new page. The PDF\n"
        "is written to a temporary file and renamed at the end: Ctrl-C leaves no PDF.\n"
        "Exit status: 0 written, 1 nothing in the file would have been printed, 2 could not run.\n"
        "Example:\n"
        "  brixo95 pdf LPT1.PRN -o Tabelle.pdf");
    pdf->callback([&io, o] {
        io.status = run_pdf_conversion(*o, io.out, io.err, io.err_is_terminal);
        io.ran = true;
    });
}

void add_pdf_flag(CLI::App& app, Io& io) {
    app.add_flag(
        "--pdf", io.pdf_printouts,
        "Start the screens; every printout is also put in a PDF of its own in the current folder "
        "(Ausdruck-Nettolohn-0001.pdf, Ausdruck-Tabelle-0002.pdf, ...), LPT1.PRN gets the same bytes");
}

}  // namespace cli
