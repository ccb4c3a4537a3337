#include "cli/pdf_command.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "printer/pdf_conversion.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void on_stop(int sig) { g_stop = sig; }

// Ctrl-C (and SIGTERM, SIGHUP) stop the conversion between two pieces of input; the
// temporary file is removed on the way out.
struct StopSignals {
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous[std::size(kSignals)];
    StopSignals() {
        g_stop = 0;
        struct sigaction sa {};
        sa.sa_handler = on_stop;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &previous[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous[i], nullptr);
    }
};

std::string megabytes(std::uintmax_t bytes) {
    char s[32];
    std::snprintf(s, sizeof s, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return s;
}

}  // namespace

CLI::App* add_pdf_command(CLI::App& app, PdfCommand& command) {
    CLI::App* sub = app.add_subcommand("pdf", "Druckdatei (LPT1.PRN) als PDF für A4 ausgeben");
    sub->add_option("datei", command.input, "Druckdatei, sonst LPT1.PRN im aktuellen Ordner");
    sub->add_option("-o,--output", command.output, "PDF-Datei, sonst der Name der Druckdatei mit .pdf");
    sub->add_option("--form-lines", command.form_lines, "Zeilen je Seite auf Endlospapier (Typ 1 und 2)")
        ->check(CLI::Range(1, vprinter::kMaxFormLines))
        ->capture_default_str();
    return sub;
}

CLI::Option* add_pdf_flag(CLI::App& app, bool& pdf) {
    return app.add_flag("--pdf", pdf, "jeden Ausdruck zusätzlich als PDF im aktuellen Ordner ablegen");
}

int run_pdf_command(const PdfCommand& command, std::ostream& out, std::ostream& err) {
    const std::filesystem::path input = command.input;
    const std::filesystem::path output =
        command.output.empty() ? std::filesystem::path(input).replace_extension(".pdf") : std::filesystem::path(command.output);

    vprinter::ConversionOptions options;
    options.form_lines = command.form_lines;
    options.cancel = &g_stop;
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool shown = false;
    auto last = std::chrono::steady_clock::now();
    if (terminal) {
        options.progress = [&](long pages, std::uintmax_t read, std::uintmax_t total) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < std::chrono::milliseconds(200) && read < total) return;
            last = now;
            err << "\r" << pages << " Seiten, " << megabytes(read) << " von " << megabytes(total) << " gelesen "
                << std::flush;
            shown = true;
        };
    }

    StopSignals signals;
    try {
        const vprinter::ConversionResult r = vprinter::convert_to_pdf(input, output, options);
        if (shown) err << "\n";
        const vprinter::Skipped& s = r.skipped;
        if (s.total() > 0)
            err << "Übergangen: " << s.sequences << " unbekannte Steuerfolgen, " << s.control_bytes
                << " Steuerzeichen, " << s.overflow << " Zeichen jenseits des Rands.\n";
        out << output.string() << ": " << r.pages << (r.pages == 1 ? " Seite" : " Seiten") << " A4\n";
        return 0;
    } catch (const vprinter::ConversionError& e) {
        if (shown) err << "\n";
        err << e.what() << "\n";
        using Kind = vprinter::ConversionError::Kind;
        if (e.kind == Kind::Interrupted) return 128 + g_stop;
        return e.kind == Kind::Empty ? 1 : 2;
    } catch (const std::exception& e) {
        if (shown) err << "\n";
        err << e.what() << "\n";
        return 2;
    }
}

void archive_printouts(PrinterPort& port, vprinter::PrintoutArchive& archive) {
    port.set_printout_hook([&archive](const PrinterPort::Printout& p) {
        archive.add(p.file, p.begin, p.end, p.name.empty() ? "Druck" : p.name);
    });
}
