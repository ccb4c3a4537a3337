// The pages of the PDF to the eye and to text extraction, against pictures and texts kept
// from a renderer that drew every character cell, blanks too, as its own glyph: pdftoppm's
// grey pages may differ in at most 0.1 % of their pixels, every word must stand where it
// stood (pdftotext -bbox, to 1/100 point), and pdftotext -layout must give the same words
// on the same lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "netpay_screens/result_screen.h"
#include "payroll/payroll.h"
#include "payroll_test_master_data.h"
#include "cp437/cp437.h"
#include "printer/pdf_conversion.h"
#include "printer/printer_codes.h"
#include "table_screens/table_printing.h"
#include "key_script.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 1 << 16> buf;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) out.append(buf.data(), n);
    ::pclose(pipe);
    return out;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A binary PGM (P5, 8 bit) as its size and pixels.
struct Grey {
    int width = 0, height = 0;
    std::string pixels;
};

Grey parse_pgm(const std::string& bytes) {
    Grey g;
    int max = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &max, &used) != 3 || max != 255) return {};
    g.pixels = bytes.substr(static_cast<std::size_t>(used) + 1);
    return g;
}

// The pages of a PDF as pdftoppm draws them in grey at 50 dpi.
std::vector<Grey> pages_of(const fs::path& pdf, const fs::path& dir) {
    const fs::path stem = dir / "page";
    output_of("pdftoppm -gray -r 50 " + quoted(pdf) + " " + quoted(stem));
    std::vector<Grey> pages;
    for (int i = 1;; ++i) {
        const fs::path f = dir / ("page-" + std::to_string(i) + ".pgm");
        if (!fs::exists(f)) break;
        pages.push_back(parse_pgm(read_file(f)));
        fs::remove(f);
    }
    return pages;
}

// Each word of the PDF with its box, as "xmin ymin xmax ymax word", to 1/100 point.
std::string words_of(const fs::path& pdf) {
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">(.*)</word>)re");
    std::istringstream in(output_of("pdftotext -bbox " + quoted(pdf) + " -"));
    std::string out;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, m, word)) continue;
        char box[96];
        std::snprintf(box, sizeof box, "%.2f %.2f %.2f %.2f ", std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                      std::stod(m[4]));
        out += box + m[5].str() + "\n";
    }
    return out;
}

// The text with each run of blanks made one.
std::string single_blanks(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

struct Sample {
    std::string name;
    std::string bytes;
};

// Printouts of both printer languages: the result sheet (heading underlined) and a short
// monthly table (condensed on type 1, form feeds on type 4).
std::vector<Sample> samples() {
    std::vector<Sample> out;
    payroll::MasterData m = payroll_test_master_data();
    m.fund_name = {"AOK", "BKK", "IKK", "DAK", "BEK"};
    payroll::PayrollCase c = monthly_class_i_case(4000);
    payroll::calculate_case(c, m);
    for (int type : {1, 4}) {
        PrinterCodes codes;
        SetPrinterCodes(codes, type);
        std::string bytes;
        for (const std::string& l : netpay::result_sheet(c, m, codes, cp437::from_utf8("Lohn März"))) bytes += l + "\r\n";
        out.push_back({"sheet" + std::to_string(type), bytes});
    }
    for (int type : {1, 4}) {
        ScratchFolder folder;
        write_file(folder.dir / "Stamm.dat", kShippedStamm);
        HeadlessConsole con;
        program::Program p(con, folder.dir);
        shell::start_up(p);
        shell::choose_colours(p);
        p.master.printer_type = type;
        SetPrinterCodes(p.printer_codes, type);
        con.push(keys("1{Enter}4000{Enter}4100{Enter}D"));
        table_screens::run_table_printing(p, ui::Entry::TablePrinting);
        out.push_back({"table" + std::to_string(type), read_file(folder.dir / "LPT1.PRN")});
    }
    return out;
}

const fs::path kKept = fs::path(BRIXO_TEST_DATA_DIR) / "pdf_pages";

struct PdfPages : ScratchTest {};

TEST_F(PdfPages, LookAndTextAsKept) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        const fs::path in = dir / (s.name + ".prn"), pdf = dir / (s.name + ".pdf");
        write_file(in, s.bytes);
        vprinter::convert_to_pdf(in, pdf);
        EXPECT_EQ(words_of(pdf), read_file(kKept / (s.name + ".words")));
        // Where a line has only gaps between its words, pdftotext's columns may be a blank
        // wider or narrower than with blank glyphs in them: the words are the same.
        EXPECT_EQ(single_blanks(output_of("pdftotext -layout " + quoted(pdf) + " -")),
                  single_blanks(read_file(kKept / (s.name + ".txt"))));
        const std::vector<Grey> pages = pages_of(pdf, dir);
        for (std::size_t i = 0;; ++i) {
            const fs::path kept = kKept / (s.name + "-" + std::to_string(i + 1) + ".pgm.gz");
            if (!fs::exists(kept)) {
                EXPECT_EQ(pages.size(), i);
                break;
            }
            ASSERT_LT(i, pages.size());
            const Grey want = parse_pgm(output_of("gzip -dc " + quoted(kept)));
            const Grey& got = pages[i];
            ASSERT_GT(want.width, 0);
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            ASSERT_EQ(got.pixels.size(), want.pixels.size());
            // A pixel differs when its grey is off by more than a smoothing step.
            long differ = 0, inked = 0;
            for (std::size_t k = 0; k < want.pixels.size(); ++k) {
                const int a = static_cast<unsigned char>(got.pixels[k]), b = static_cast<unsigned char>(want.pixels[k]);
                differ += std::abs(a - b) > 32;
                inked += b < 128;
            }
            EXPECT_GT(inked, 1000) << "page " << i + 1 << " is blank";
            EXPECT_LE(differ * 1000, static_cast<long>(want.pixels.size())) << "page " << i + 1 << ": " << differ;
        }
    }
}

}  // namespace
