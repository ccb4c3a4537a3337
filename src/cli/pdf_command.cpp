// brixo95 pdf and --pdf: printouts through the virtual printer.
#include "cli/pdf_command.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/commands.h"
#include "payroll/number_text.h"
#include "printer/pdf_conversion.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

// Lock-free, so a handler may set it whichever thread the signal finds.
std::atomic<int> g_stop{0};
// With a lock inside, the handler could deadlock against the code it interrupted, so a platform
// without lock-free ints must fail to build.
static_assert(std::atomic<int>::is_always_lock_free);

// Keeps the signal's number rather than a bare flag, because the exit status is later computed as
// 128 + g_stop.
extern "C" void on_stop(int sig) { g_stop = sig; }

// Ctrl-C (and SIGTERM, SIGHUP) stop the conversion between two pieces of input; the
// temporary PDF is removed on the way out.
class StopSignals {
public:
    // Clears a stop left over from an earlier use, which would otherwise end the next conversion
    // at once. The former action of each signal is saved under its index in kSignals for the
    // destructor.
    StopSignals() {
        g_stop = 0;
        struct sigaction sa {};
        // sa_flags stays 0, so without SA_RESTART a blocked read or write comes back with EINTR
        // instead of quietly going on.
        sa.sa_handler = on_stop;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &previous_[i]);
    }
    // Puts the former actions back but leaves g_stop as it is, so callers can still read the
    // signal after the scope has ended.
    ~StopSignals() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    // A copy would restore the former actions a second time, possibly while another instance still
    // relies on its own handlers.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[std::size(kSignals)];
};

// Decimal megabytes: 2500000 bytes / 1e6 gives "2.5 MB".
std::string megabytes(std::uintmax_t bytes) {
    return payroll::fixed_text(static_cast<double>(bytes) / 1e6, 1) + " MB";
}

}  // namespace

int run_pdf_conversion(const PdfOptions& o, std::ostream& out, std::ostream& err, bool err_is_terminal) {
    // "-" is standard input or output; a PDF read from standard input goes to standard
    // output unless -o names a file.
    const bool from_stdin = o.input == "-";
    // Input "-" without -o goes to standard output, "-" with -o a.pdf to the file, and LPT1.PRN
    // with -o - to standard output.
    const bool to_stdout = o.output == "-" || (o.output.empty() && from_stdin);
    const fs::path input = o.input;
    // Just the last extension changes and the folder stays: out/LPT1.PRN becomes out/LPT1.pdf.
    // When to_stdout is set this path is not used.
    const fs::path output = o.output.empty() ? fs::path(input).replace_extension(".pdf") : fs::path(o.output);

    vprinter::ConversionOptions options;
    options.form_lines = o.form_lines;
    options.stop = [] { return g_stop != 0; };
    bool shown = false;
    // Starting the clock here means the first progress line is due after 200 ms, so a quick
    // conversion shows none.
    auto last = std::chrono::steady_clock::now();
    if (err_is_terminal) {
        // Captures locals by reference, which holds because the conversions run inside this
        // function. Each update starts with a carriage return and overwrites the one before; a
        // total of 0 leaves out the "of" part.
        options.progress = [&](long pages, std::uintmax_t read, std::uintmax_t total) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < std::chrono::milliseconds(200)) return;
            last = now;
            err << "\rbrixo95 pdf: " << pages << " pages, " << megabytes(read);
            if (total > 0) err << " of " << megabytes(total);
            err << " read " << std::flush;
            shown = true;
        };
    }
    // Moves off the progress line before another message is written; without progress it adds no
    // blank line.
    const auto end_progress = [&] {
        if (shown) err << '\n';
    };

    // Declared outside the try block so that the handlers are still in place while the catch
    // blocks read g_stop.
    StopSignals signals;
    try {
        vprinter::ConversionResult r;
        if (to_stdout) {
            options.title = from_stdin ? "" : input.stem().string();
            std::vector<unsigned char> buffer;
            // write() may take only part of the data, so the loop goes on from `done` until all is
            // out. EINTR is retried; any other failure returns false with errno still set for the
            // message below. An empty buffer succeeds without a write.
            const auto flush = [&] {
                for (std::size_t done = 0; done < buffer.size();) {
                    const ssize_t n = ::write(STDOUT_FILENO, buffer.data() + done, buffer.size() - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return false;
                    done += static_cast<std::size_t>(n);
                }
                buffer.clear();
                return true;
            };
            // Collects small pieces and writes once 65536 bytes or more are waiting. A false
            // result tells the converter that standard output failed.
            const auto put = [&](const unsigned char* data, std::size_t n) {
                buffer.insert(buffer.end(), data, data + n);
                return buffer.size() < (1 << 16) || flush();
            };
            if (from_stdin) {
                r = vprinter::convert_stream_to_pdf(STDIN_FILENO, "standard input", put, options);
            } else {
                // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and
                // O_NOCTTY keeps a terminal from becoming the controlling one. The type is then
                // checked on the open descriptor, so the file checked is the file read.
                const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
                struct stat st {};
                if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                    if (fd >= 0) ::close(fd);
                    throw vprinter::ConversionError(vprinter::ConversionError::Kind::Input,
                                                    "\"" + input.string() + "\" is not a readable regular file");
                }
                // The descriptor is closed once on either way out: here before the exception goes
                // on, or after the block on success.
                try {
                    r = vprinter::convert_stream_to_pdf(fd, input.string(), put, options);
                } catch (...) {
                    ::close(fd);
                    throw;
                }
                ::close(fd);
            }
            // The last piece is usually below the 65536 byte threshold and still in the buffer;
            // without this flush the PDF would lack its end.
            if (!flush())
                throw vprinter::ConversionError(vprinter::ConversionError::Kind::Output,
                                                std::string("standard output could not be written: ") + std::strerror(errno));
        } else if (from_stdin) {
            r = vprinter::convert_to_pdf(STDIN_FILENO, "standard input", output, options);
        } else {
            r = vprinter::convert_to_pdf(input, output, options);
        }
        end_progress();
        const vprinter::Skipped& s = r.skipped;
        if (s.total() > 0)
            err << "brixo95: pdf: skipped " << s.sequences << " unknown escape sequences, " << s.control_bytes
                << " stray control bytes, " << s.overflow << " characters past the right edge\n";
        // The summary goes to `err` when the PDF itself is on standard output, since text there
        // would end up in the PDF.
        const std::string pages = std::to_string(r.pages) + (r.pages == 1 ? " page" : " pages") + " A4";
        if (to_stdout)
            err << "brixo95: pdf: " << pages << " to standard output\n";
        else
            out << output.string() << ": " << pages << "\n";
        return status_ok;
    } catch (const vprinter::ConversionError& e) {
        // With a named output, SIGINT (2) gives status 130 and SIGTERM (15) gives 143.
        end_progress();
        err << "brixo95: pdf: " << e.what() << '\n';
        using Kind = vprinter::ConversionError::Kind;
        // On standard output part of a PDF may have gone out already: that is a failure.
        if (e.kind == Kind::Interrupted) return to_stdout ? status_failed : 128 + g_stop;
        // Input that would print nothing counts as refused, so a script can tell it from a
        // conversion that failed.
        return e.kind == Kind::Empty ? status_refused : status_failed;
    } catch (const vprinter::PdfError& e) {
        end_progress();
        err << "brixo95: pdf: " << e.what() << '\n';
        return status_failed;
    }
}

int finish_printouts(vprinter::PrintoutArchive& archive, std::ostream& err) {
    if (archive.pending() > 0) {
        // Read once, because the worker may finish printouts meanwhile and the number and its
        // plural must agree.
        const std::size_t n = archive.pending();
        err << "brixo95: writing the PDF" << (n == 1 ? "" : "s") << " of " << n << (n == 1 ? " printout" : " printouts")
            << " (Ctrl-C stops) ..." << std::endl;
        StopSignals signals;
        // The archive gets the flag's address, so a signal arriving during the wait can be seen
        // there.
        archive.wait(&g_stop);
    }
    // Asked for after the wait, so that printouts which failed during it are named too.
    const std::vector<std::string> failures = archive.failures();
    for (const std::string& f : failures) err << "brixo95: no PDF: " << f << '\n';
    err << std::flush;
    // A stop outranks failures: they are still listed above, but the status is 128 + the signal.
    if (g_stop != 0) return 128 + g_stop;
    return failures.empty() ? status_ok : status_failed;
}

void archive_printouts(PrinterPort& port, vprinter::PrintoutArchive& archive) {
    // The hook keeps a reference, so the archive must outlive the last printout of the port.
    port.set_printout_hook([&archive](const PrinterPort::Printout& p) {
        archive.add(p.file, p.begin, p.end, p.name.empty() ? "Druck" : p.name);
    });
}

void add_pdf_command(CLI::App& app, Io& io) {
    // Parsing fills the options after this function has returned; the callback's copy of the
    // pointer keeps them alive until then.
    auto o = std::make_shared<PdfOptions>();
    CLI::App* pdf = app.add_subcommand("pdf", "Render a print file (what the screens printed to LPT1.PRN) to an A4 PDF");
    pdf->add_option("input", o->input, "Print file, - standard input (default LPT1.PRN)")->type_name("FILE");
    pdf->add_option("-o,--output", o->output, "PDF file, - standard output (default FILE.pdf)")->type_name("FILE");
    pdf->add_option("--form-lines", o->form_lines, "Lines per page of endless paper (printer types 1 and 2)")
        ->check(CLI::Range(1, vprinter::kMaxFormLines))
        ->capture_default_str();
    pdf->footer(
        "Pages break at each form feed (printer types 3 and 4, PCL) and every --form-lines\n"
        "lines (the endless paper of types 1 and 2, ESC/P; on PCL too where no form feed came\n"
        "first); each printout starts on a new page. The PDF gets its name only when it\n"
        "is complete: Ctrl-C leaves no PDF. A PDF read from standard input goes to\n"
        "standard output unless -o names a file.\n"
        "Exit status: 0 written, 1 nothing in the file would have been printed, 2 could\n"
        "not run (or stopped while writing to standard output).\n"
        "Example:\n"
        "  brixo95 pdf LPT1.PRN -o Tabelle.pdf\n"
        "  brixo95 pdf - < LPT1.PRN > Tabelle.pdf");
    // `io` is held by reference and must outlive the app. The status is stored there because a
    // CLI11 callback returns nothing.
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
