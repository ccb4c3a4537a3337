// The PDF end to end: printouts as the program prints them, converted, and read back with
// the poppler tools (pdfinfo, pdffonts, pdftotext, pdftoppm).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csignal>
#include <future>
#include <thread>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "key_script.h"
#include "netpay_screens/result_screen.h"
#include "payroll/payroll.h"
#include "payroll_test_master_data.h"
#include "cp437/cp437.h"
#include "printer/pdf_conversion.h"
#include "printer/printer_codes.h"
#include "printer/printout_archive.h"
#include "child_peak.h"
#include "cli/pdf_command.h"
#include "shell/shell.h"
#include "table_screens/table_printing.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using vprinter::ConversionError;
using Kind = ConversionError::Kind;

// Standard output of a shell command; `status` gets its exit status.
std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buf;
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    const int s = ::pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(" \f") + 1);
    return s;
}

// The text of the PDF as pdftotext lays it out, trailing blanks cut.
std::vector<std::string> pdf_text(const fs::path& pdf, const std::string& options = "") {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(run("pdftotext -layout " + options + " " + quoted(pdf) + " -")))
        out.push_back(trimmed(l));
    return out;
}

std::string single_blanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return trimmed(out);
}

// The lines without the blanks that the page margin puts before all of them.
std::vector<std::string> without_margin(std::vector<std::string> lines) {
    std::size_t margin = std::string::npos;
    for (const std::string& l : lines)
        if (!l.empty()) margin = std::min(margin, l.find_first_not_of(' '));
    for (std::string& l : lines) l.erase(0, std::min(margin, l.size()));
    return lines;
}

std::string printout(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    return bytes;
}

struct PdfOutput : HeadlessFixture {
    fs::path in = dir / "LPT1.PRN", out = dir / "LPT1.pdf";

    // What the folder holds besides the print file and the PDF (a temporary file left?).
    std::vector<std::string> others() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n != "LPT1.PRN" && n != "LPT1.pdf" && n != "Stamm.dat" && !n.ends_with(".png")) names.push_back(n);
        }
        return names;
    }

    // What the folder holds besides print files and PDFs.
    std::vector<std::string> others_than_pdfs() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n != "LPT1.PRN" && n != "Stamm.dat" && !n.ends_with(".pdf")) names.push_back(n);
        }
        return names;
    }

    void expect_a4_with_font(const fs::path& pdf, long pages) {
        const std::string info = run("pdfinfo " + quoted(pdf));
        EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
        const std::string fonts = run("pdffonts " + quoted(pdf));
        const std::vector<std::string> rows = lines_of(fonts);
        ASSERT_GE(rows.size(), 3u) << fonts;
        for (std::size_t i = 2; i < rows.size(); ++i) {
            EXPECT_NE(rows[i].find("DejaVuSansMono"), std::string::npos) << fonts;
            EXPECT_NE(rows[i].find("yes yes yes"), std::string::npos) << fonts;  // embedded, subset, Unicode map
        }
        int status = 0;
        const std::string png = (dir / "page").string();
        const std::string errors = run("pdftoppm -r 40 -png " + quoted(pdf) + " '" + png + "'", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(errors, "");
        EXPECT_TRUE(fs::exists(png + (pages < 10 ? "-1.png" : "-01.png")));
    }
};

// The 4000 DM case (class I, monthly, fund 1) on its result sheet, on an ESC/P and on a
// PCL printer: one A4 page each, the font embedded, every line of the sheet in the text.
TEST_F(PdfOutput, ResultSheetOfTypes1And4) {
    payroll::MasterData m = payroll_test_master_data();
    m.fund_name = {"AOK", "BKK", "IKK", "DAK", "BEK"};
    payroll::PayrollCase c = monthly_class_i_case(4000);
    c.direction = payroll::Direction::gross_to_net;
    payroll::calculate_case(c, m);
    ASSERT_NEAR(c.net_wage, 2364.63, 1e-6);
    for (double type : {1.0, 4.0}) {
        PrinterCodes codes;
        SetPrinterCodes(codes, type);
        const std::vector<std::string> sheet = netpay::result_sheet(c, m, codes, cp437::from_utf8("Lohn März"));
        write_file(in, printout(sheet));
        const vprinter::ConversionResult r = vprinter::convert_to_pdf(in, out);
        EXPECT_EQ(r.pages, 1) << type;
        EXPECT_EQ(r.skipped.total(), 0) << type;
        expect_a4_with_font(out, 1);
        // The printed lines (heading and figures; not the underline-off line), in order.
        std::vector<std::string> want;
        for (std::size_t i = 4; i < 21; ++i)
            if (i != 5 && !trimmed(sheet[i]).empty()) want.push_back(trimmed(cp437::to_utf8(sheet[i])));
        // Plain -layout puts the two halves of the sheet as blocks side by side: the words
        // come back on their lines, the blanks between the halves may differ.
        std::vector<std::string> words, want_words;
        for (const std::string& l : pdf_text(out, ""))
            if (!l.empty()) words.push_back(single_blanks(l));
        for (const std::string& l : want) want_words.push_back(single_blanks(l));
        EXPECT_EQ(words, want_words) << type;
        // Told the character width, it gives back every column as printed.
        const double cpi = type == 1 ? 10 : 14;
        const double width = vprinter::page_scale(78 / cpi, 72) * 72 / cpi;
        std::vector<std::string> exact;
        for (const std::string& l : without_margin(pdf_text(out, "-fixed " + std::to_string(width))))
            if (!l.empty()) exact.push_back(l);
        EXPECT_EQ(exact, want) << type;
        EXPECT_TRUE(others().empty());
    }
}

// A short monthly table (4000 to 4100 DM) printed on type 1: two pages, each with the
// heading, all 23 rows.
TEST_F(PdfOutput, ShortTableOfType1) {
    shell::start_up(p);
    shell::choose_colours(p);
    p.master.printer_type = 1;
    SetPrinterCodes(p.printer_codes, 1);
    con.push(keys("1{Enter}4000{Enter}4100{Enter}D"));
    table_screens::run_table_printing(p, ui::Entry::TablePrinting);
    const vprinter::ConversionResult r = vprinter::convert_to_pdf(in, out);
    EXPECT_EQ(r.pages, 2);
    expect_a4_with_font(out, 2);
    const std::string text = run("pdftotext -layout " + quoted(out) + " -");
    const std::vector<std::string> pages = [&] {
        std::vector<std::string> v;
        std::size_t at = 0;
        for (std::size_t ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1) v.push_back(text.substr(at, ff - at));
        return v;
    }();
    ASSERT_EQ(pages.size(), 2u);
    for (const std::string& page : pages) {
        EXPECT_NE(page.find("│ bis DM │ St.│ Lohn- ║ St.│"), std::string::npos) << page;
        EXPECT_NE(page.find("Zahl der Kinderfreibeträge"), std::string::npos) << page;
        EXPECT_NE(page.find("allgemeine Tabelle   Monat   '95"), std::string::npos) << page;
    }
    // The rows' bracket bounds 4000.65 ... 4099.65, twelve on the first page.
    int rows = 0;
    for (double bound = 4000.65; bound < 4100; bound += 4.5, ++rows) {
        char b[16];
        std::snprintf(b, sizeof b, "%.2f I,IV", bound);
        EXPECT_NE(pages[rows < 12 ? 0 : 1].find(b), std::string::npos) << b;
    }
    EXPECT_EQ(rows, 23);
}

TEST_F(PdfOutput, FailuresLeaveNoFileBehind) {
    struct Case {
        const char* what;
        std::string bytes;
        Kind kind;
    };
    const Case cases[] = {
        {"an empty file", "", Kind::Empty},
        {"control strings alone", "\x1b@\r\n\x1b\x0f\r\n\r\n", Kind::Empty},
    };
    for (const Case& c : cases) {
        write_file(in, c.bytes);
        try {
            vprinter::convert_to_pdf(in, out);
            ADD_FAILURE() << c.what;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.kind, c.kind) << c.what;
        }
        EXPECT_FALSE(fs::exists(out)) << c.what;
        EXPECT_TRUE(others().empty()) << c.what;
    }
    // Missing, a folder, the PDF named as the print file itself.
    const std::pair<fs::path, fs::path> paths[] = {{dir / "fehlt.prn", out}, {dir, out}, {in, in}};
    write_file(in, "Text\r\n");
    for (const auto& [from, to] : paths) {
        EXPECT_THROW(vprinter::convert_to_pdf(from, to), ConversionError) << from;
        EXPECT_EQ(read_file(in), "Text\r\n");
        EXPECT_TRUE(others().empty()) << from;
    }
}

TEST_F(PdfOutput, AnInterruptedConversionLeavesTheOldPdfAndNoTemporaryFile) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
    write_file(in, bytes);
    write_file(out, "alt");
    bool stop = false;
    vprinter::ConversionOptions options;
    options.stop = [&] { return stop; };
    options.progress = [&](long, std::uintmax_t read, std::uintmax_t total) {
        EXPECT_LT(read, total);  // stopped after the first piece
        stop = true;
    };
    try {
        vprinter::convert_to_pdf(in, out, options);
        ADD_FAILURE() << "not interrupted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.kind, Kind::Interrupted);
    }
    EXPECT_EQ(read_file(out), "alt");
    EXPECT_TRUE(others().empty());
}

// The PDFs of --pdf: numbered on from what the folder holds, never replacing a file; a
// printout with nothing visible on it gives none; a piece of the print file is rendered
// alone.
TEST_F(PdfOutput, ArchiveNumbersOnAndRendersEachPrintoutAlone) {
    write_file(dir / "Ausdruck-Tabelle-0007.pdf", "alt");
    write_file(in, "\x1b@\r\nErster\r\n\x1b@\r\n\r\n\x1b@\r\nZweiter\r\n");
    vprinter::PrintoutArchive archive(dir);
    archive.add(in, 0, 12, "Nettolohn");   // "Erster"
    archive.add(in, 12, 18, "Tabelle");    // nothing visible
    archive.add(in, 18, 31, "Tabelle");    // "Zweiter"
    EXPECT_FALSE(archive.wait());
    EXPECT_TRUE(archive.failures().empty());
    ASSERT_EQ(archive.written(), (std::vector<fs::path>{dir / "Ausdruck-Nettolohn-0008.pdf",
                                                       dir / "Ausdruck-Tabelle-0009.pdf"}));
    EXPECT_EQ(pdf_text(archive.written()[0])[0], "Erster");
    EXPECT_EQ(pdf_text(archive.written()[1])[0], "Zweiter");
    EXPECT_EQ(read_file(dir / "Ausdruck-Tabelle-0007.pdf"), "alt");

    // A file of the chosen name that turns up while the PDF is rendered is passed over,
    // not replaced, and the PDF is not rendered again.
    int renders = 0, links = 0;
    archive.set_render_hook([&](const vprinter::PrintoutArchive::Printout&) { ++renders; });
    archive.set_link_hook([&](const fs::path& name) {
        if (links++ == 0) write_file(name, "fremd");
    });
    archive.add(in, 0, 12, "Nettolohn");
    archive.wait();
    EXPECT_EQ(archive.written().back(), dir / "Ausdruck-Nettolohn-0011.pdf");
    EXPECT_EQ(read_file(dir / "Ausdruck-Nettolohn-0010.pdf"), "fremd");
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(links, 2);
    EXPECT_TRUE(others_than_pdfs().empty());
}

// Numbers of any length count; one whose name would not fit the file system is no number.
TEST_F(PdfOutput, ArchiveNumbersOfAnyLength) {
    write_file(in, "Text\r\n");
    write_file(dir / "Ausdruck-Tabelle-12345678901.pdf", "alt");
    write_file(dir / "Ausdruck-X-0099999999999999999999.pdf", "alt");
    {
        vprinter::PrintoutArchive archive(dir);
        archive.add(in, 0, 6, "Tabelle");
        archive.wait();
        EXPECT_EQ(archive.written(), std::vector<fs::path>{dir / "Ausdruck-Tabelle-100000000000000000000.pdf"});
    }
    // The highest number there, plus one, makes a name one character too long.
    const std::string nines(255 - std::string("Ausdruck-X-.pdf").size(), '9');
    write_file(dir / ("Ausdruck-X-" + nines + ".pdf"), "alt");
    vprinter::PrintoutArchive archive(dir);
    int renders = 0;
    archive.set_render_hook([&](const vprinter::PrintoutArchive::Printout&) { ++renders; });
    archive.add(in, 0, 6, "X");
    archive.wait();
    EXPECT_TRUE(archive.written().empty());
    EXPECT_EQ(archive.failures(), std::vector<std::string>{
                                      "printout X (bytes 0-6 of LPT1.PRN): no free number for Ausdruck-X-....pdf"});
    EXPECT_EQ(renders, 0);
}

}  // namespace

namespace {

// `brixo95 pdf IN -o OUT` started in a child process, its messages to /dev/null.
pid_t start_converter(const fs::path& in, const fs::path& out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(BRIXO95_PATH, "brixo95", "pdf", in.c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The converter's exit status and its own peak resident size in kB (not this process's,
// which a forked child starts with).
std::pair<int, long> convert_in_child(const fs::path& in, const fs::path& out) {
    const ChildRun run = run_measured({BRIXO95_PATH, "pdf", in.string(), "-o", out.string()}, true);
    return {run.status, run.peak_kB};
}

std::string repeated(const std::string& piece, std::size_t size) {
    std::string s;
    while (s.size() < size) s += piece;
    s.resize(size);
    return s;
}

// 2 MB print files that strike the same place again and again, or change underline or
// pitch on every character, cost about what 2 MB of ordinary lines cost.
TEST_F(PdfOutput, HostilePrintFilesCostNoMoreMemoryThanOrdinaryOnes) {
    constexpr std::size_t kSize = 2'000'000;
    std::string line;
    for (int i = 0; i < 130; ++i) line += static_cast<char>('A' + i % 26);
    std::string underline, pitch;
    for (int i = 0; i < 100; ++i) underline += std::string(i % 2 ? "\x1b-0" : "\x1b-1") + static_cast<char>('a' + i % 26);
    for (int i = 0; i < 60; ++i) pitch += std::string(i % 2 ? "\x1b(s12H" : "\x1b(s10H") + static_cast<char>('a' + i % 26);
    write_file(in, repeated(line + "\r\n", kSize));
    const auto [ordinary_status, ordinary] = convert_in_child(in, out);
    ASSERT_EQ(ordinary_status, 0);
    const std::pair<const char*, std::string> hostile[] = {
        {"one character struck a million times", repeated("A\r", kSize)},
        {"struck with underline on and off", repeated("\x1b-1A\x1b-0\rA\r", kSize)},
        {"struck at two pitches", repeated("\x1b(s10HA\x1b(s12HA\r", kSize)},
        {"underline on and off on every character", repeated(underline + "\r\n", kSize)},
        {"the pitch changed on every character", repeated(pitch + "\r\n", kSize)},
    };
#ifdef BRIXO_SANITIZED
    constexpr long kScale = 4;  // the sanitizers' shadow memory and quarantine
#else
    constexpr long kScale = 1;
#endif
    for (const auto& [what, bytes] : hostile) {
        write_file(in, bytes);
        const auto [status, peak] = convert_in_child(in, out);
        EXPECT_EQ(status, 0) << what;
        EXPECT_LE(peak, 2 * ordinary + 8192 * kScale) << what << ": " << peak << " kB, ordinary " << ordinary << " kB";
        EXPECT_LE(peak, 64 * 1024 * kScale) << what << ": " << peak << " kB";
    }
}

}  // namespace

namespace {

// fontconfig and the compressor come with the PDF plugin only: the program does not load
// them at start, and without the plugin beside it a PDF is refused in plain words.
TEST_F(PdfOutput, FontLookupLivesInThePluginOnly) {
    const std::string needed = run("readelf -d " + quoted(BRIXO95_PATH));
    ASSERT_NE(needed.find("libncursesw"), std::string::npos) << needed;
    const std::string plugin = run("readelf -d " + quoted(fs::path(BRIXO95_PATH).parent_path() / "pdf.so"));
    for (const char* lib : {"libfontconfig", "libdeflate"}) {
        EXPECT_EQ(needed.find(lib), std::string::npos) << lib << " in " << needed;
        EXPECT_NE(plugin.find(lib), std::string::npos) << lib << " not in " << plugin;
    }
    EXPECT_EQ(needed.find("libfreetype"), std::string::npos) << needed;

    const fs::path alone = dir / "bin" / "brixo95";
    fs::create_directories(alone.parent_path());
    fs::copy_file(BRIXO95_PATH, alone);
    write_file(in, "Text\r\n");
    int status = 0;
    const std::string said = run(quoted(alone) + " pdf " + quoted(in) + " -o " + quoted(out), &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(said.find("PDF output is not available: the plugin pdf.so is missing (looked for " +
                        (alone.parent_path() / "pdf.so").string()),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace

namespace {

// --pdf: the screens go on while the worker makes the PDF; a PDF that cannot be made is
// named at the end with a failing status; a stop leaves no PDF and names what has none.
TEST_F(PdfOutput, PrintoutsArePdfedBesideTheScreens) {
    shell::start_up(p);
    shell::choose_colours(p);
    p.master.printer_type = 1;
    SetPrinterCodes(p.printer_codes, 1);
    vprinter::PrintoutArchive archive(dir);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    archive.set_render_hook([&](const vprinter::PrintoutArchive::Printout&) { released.wait(); });
    cli::archive_printouts(p.printer, archive);
    con.push(keys("1{Enter}4000{Enter}4100{Enter}D"));
    table_screens::run_table_printing(p, ui::Entry::TablePrinting);
    // Back from the printout while its PDF is held: LPT1.PRN is complete, no PDF yet.
    EXPECT_NE(read_file(in).find("4099.65"), std::string::npos);
    EXPECT_EQ(archive.pending(), 1u);
    EXPECT_TRUE(archive.written().empty());
    release.set_value();
    std::ostringstream err;
    EXPECT_EQ(cli::finish_printouts(archive, err), 0);
    EXPECT_EQ(err.str(), "brixo95: writing the PDF of 1 printout (Ctrl-C stops) ...\n");
    ASSERT_EQ(archive.written().size(), 1u);
    EXPECT_EQ(pdf_text(archive.written()[0], "-l 1").size() > 10, true);

    vprinter::PrintoutArchive nowhere(dir / "fehlt");
    nowhere.add(in, 0, 100, "Tabelle");
    std::ostringstream lost;
    EXPECT_EQ(cli::finish_printouts(nowhere, lost), 2);
    EXPECT_NE(lost.str().find("brixo95: no PDF: printout Tabelle (bytes 0-100 of LPT1.PRN): no PDF can be made in"),
              std::string::npos)
        << lost.str();
}

TEST_F(PdfOutput, AStoppedArchiveLeavesNoPdfAndNamesThePrintoutsWithout) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
    write_file(in, bytes);
    vprinter::PrintoutArchive archive(dir);
    std::atomic<int> signal{0};
    // The signal comes while the first printout is being rendered.
    archive.set_render_hook([&](const vprinter::PrintoutArchive::Printout&) {
        signal = SIGTERM;
        while (!archive.stopping()) std::this_thread::yield();
    });
    archive.add(in, 0, bytes.size(), "Tabelle");
    archive.add(in, 0, 100, "Nettolohn");
    EXPECT_TRUE(archive.wait(&signal));
    EXPECT_TRUE(archive.written().empty());
    EXPECT_EQ(archive.failures(),
              (std::vector<std::string>{
                  "printout Tabelle (bytes 0-" + std::to_string(bytes.size()) + " of LPT1.PRN): interrupted, no PDF written",
                  "printout Nettolohn (bytes 0-100 of LPT1.PRN): interrupted, no PDF written"}));
    EXPECT_TRUE(others().empty());
}

}  // namespace

namespace {

mode_t mode_of(const fs::path& f) { return fs::status(f).permissions() == fs::perms::unknown ? 0 : static_cast<mode_t>(fs::status(f).permissions()); }

TEST_F(PdfOutput, AReplacedPdfKeepsItsModeANewOneFollowsTheUmask) {
    write_file(in, "Text\r\n");
    write_file(out, "alt");
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write);
    vprinter::convert_to_pdf(in, out);
    EXPECT_EQ(mode_of(out), 0600u);
    EXPECT_NE(read_file(out), "alt");
    fs::remove(out);
    const mode_t old = ::umask(027);
    vprinter::convert_to_pdf(in, out);
    ::umask(old);
    EXPECT_EQ(mode_of(out), 0640u);
    EXPECT_TRUE(others().empty());
}

// kill -9 while the PDF is being rendered: the unnamed file goes with the process.
TEST_F(PdfOutput, AKilledConversionLeavesNothingBehind) {
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system of " << dir << " has no unnamed files";
    ::close(probe);
    std::string line;
    for (int i = 0; i < 130; ++i) line += static_cast<char>('A' + i % 26);
    std::string bytes;
    while (bytes.size() < 60'000'000) bytes += line + "\r\n";
    write_file(in, bytes);
    const pid_t pid = start_converter(in, out);
    // Until the child holds its unnamed PDF (or has ended).
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    bool rendering = false;
    while (!rendering && ::waitpid(pid, nullptr, WNOHANG) == 0) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fds, ec)) {
            const std::string target = fs::read_symlink(e.path(), ec).string();
            if (target.rfind(dir.string() + "/", 0) == 0 && target.ends_with(" (deleted)")) rendering = true;
        }
        std::this_thread::yield();
    }
    ASSERT_TRUE(rendering) << "the conversion ended before it was seen rendering";
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(others().empty()) << others()[0];
}

// "-" is standard input and standard output.
TEST_F(PdfOutput, StandardInputAndOutput) {
    write_file(in, "Text\r\n");
    const std::string program = quoted(BRIXO95_PATH);
    const std::string to = quoted(dir / "aus.pdf");
    int status = -1;
    EXPECT_EQ(run("(cd " + quoted(dir) + " && " + program + " pdf - < LPT1.PRN > aus.pdf)", &status),
              "brixo95: pdf: 1 page A4 to standard output\n");
    EXPECT_EQ(status, 0);
    expect_a4_with_font(dir / "aus.pdf", 1);
    EXPECT_EQ(run("(" + program + " pdf " + quoted(in) + " -o - 2>/dev/null > " + to + ")", &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdf_text(dir / "aus.pdf")[0], "Text");
    EXPECT_EQ(run("cd " + quoted(dir) + " && " + program + " pdf - -o named.pdf < LPT1.PRN", &status),
              "named.pdf: 1 page A4\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pdf_text(dir / "named.pdf")[0], "Text");
    EXPECT_FALSE(fs::exists(dir / "-"));
    EXPECT_FALSE(fs::exists(dir / "-.pdf"));
    // Stopped while it writes to standard output: part of a PDF went out, status 2.
    std::string lines;
    for (int i = 0; i < 400000; ++i) lines += "Zeile " + std::to_string(i) + "\r\n";
    write_file(in, lines);
    write_file(dir / "teil.pdf", "");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int file = ::open((dir / "teil.pdf").c_str(), O_WRONLY);
        ::dup2(file, STDOUT_FILENO);
        ::execl(BRIXO95_PATH, "brixo95", "pdf", in.c_str(), "-o", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    while (fs::file_size(dir / "teil.pdf") == 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) std::this_thread::yield();
    ::kill(pid, SIGINT);
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    // Nothing on it: refused, and nothing on standard output.
    EXPECT_EQ(run("printf '\\r\\n' | " + program + " pdf - 2>/dev/null | wc -c", &status), "0\n");
}

}  // namespace

namespace {

// The API for other parts of the program: printer bytes in, PDF bytes out.
TEST_F(PdfOutput, PrinterBytesToPdfBytes) {
    const std::string pdf = vprinter::render_pdf("\x1b(s14H\r\nSeite\r\n", 72, "Lohn");
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    write_file(out, pdf);
    EXPECT_EQ(pdf_text(out)[0], "Seite");
    EXPECT_NE(run("pdfinfo " + quoted(out)).find("Lohn"), std::string::npos);
    try {
        vprinter::render_pdf("\r\n");
        ADD_FAILURE() << "an empty printout gave a PDF";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.kind, Kind::Empty);
    }
}

}  // namespace

namespace {

// PDFs made at the same time on several threads (the server's requests, the module's
// callers) are each the bytes of the same PDF made alone: the font is read once and
// shared, each document keeps its own state.
TEST(PdfRendering, ManyAtOnceAreEachTheSameAsOneAlone) {
    std::string table;
    for (int i = 0; i < 300; ++i) table += "\x1b\x0f" "Zeile " + std::to_string(i) + "  \x1b-1M\xe4rz\x1b-0 \xb3 1234.56\r\n";
    const std::string alone = vprinter::render_pdf(table, vprinter::kDefaultFormLines, "Tabelle");
    ASSERT_GT(alone.size(), 1000u);
    std::vector<std::future<std::string>> made;
    for (int t = 0; t < 8; ++t)
        made.push_back(std::async(std::launch::async, [&] {
            std::string last;
            for (int k = 0; k < 5; ++k) last = vprinter::render_pdf(table, vprinter::kDefaultFormLines, "Tabelle");
            return last;
        }));
    for (auto& f : made) EXPECT_EQ(f.get(), alone);
}

}  // namespace
