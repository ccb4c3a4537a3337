// brixo95 calc reads its input in pieces cut after a row and computes them side by side:
// the cut against a plain scan of the quotes, and whole runs on several workers against
// each row computed on its own, with row numbers and faults counted in the whole input.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/calc_pipeline.h"
#include "records/csv.h"
#include "test_support.h"

namespace {

// The end of the last line break outside quotes, found byte by byte from the start.
std::size_t scanned_rows_end(std::string_view raw, std::size_t most_breaks) {
    bool quoted = false;
    std::size_t end = 0, breaks = 0;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        const char c = raw[k];
        if (c == '\n' || c == '\r') {
            if (breaks++ == most_breaks) break;
            if (!quoted) end = k + 1;
        }
        quoted ^= c == '"';
    }
    return end;
}

TEST(CalcPieces, APieceIsCutAfterItsLastLineBreakOutsideQuotes) {
    const struct {
        const char* raw;
        std::size_t most_breaks;
        std::size_t end;
    } cases[] = {
        {"a,b\nc,d\ne", SIZE_MAX, 8},
        {"a,\"x\ny\"\nb", SIZE_MAX, 8},             // the quoted break is part of the field
        {"a,\"x\ny", SIZE_MAX, 0},                  // no row has ended
        {"a,\"\"\"x\ny\"\"\"\nb", SIZE_MAX, 12},    // doubled quotes within quotes
        {"a\r\nb\r\nc", SIZE_MAX, 6},
        {"a\rb", SIZE_MAX, 2},                      // a CR alone ends a row
        {"1\n2\n3\n4\n", 2, 4},                     // at most two breaks: two rows
        {"\"\n\n\n\"\n1\n", 2, 0},                  // the first two breaks are quoted
        {"n\xE4m\xC3\xA4,\"\xE4\n\"\n\xFFz", SIZE_MAX, 11},  // bytes past ASCII are no quotes or breaks
        {"", SIZE_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(records::whole_rows_end(c.raw, c.most_breaks), c.end) << c.raw << " at most " << c.most_breaks;

    // Texts of quotes, breaks and letters, as long as several words of the scan.
    std::mt19937 rng(35);
    const char alphabet[] = {'"', '"', '\n', '\r', 'a', ',', 'b', '\xE4'};
    for (int k = 0; k < 3000; ++k) {
        std::string raw(rng() % 90, ' ');
        for (char& c : raw) c = alphabet[rng() % sizeof alphabet];
        const std::size_t most = rng() % 3 == 0 ? rng() % 12 : SIZE_MAX;
        ASSERT_EQ(records::whole_rows_end(raw, most), scanned_rows_end(raw, most)) << testing::PrintToString(raw) << most;
    }
}

// A staff list whose pieces end in awkward places: notes of many quoted line breaks
// (CR LF ones too), doubled quotes and non-ASCII letters; blank lines between the rows.
struct StaffList {
    std::string header = "emp,tax_class,gross_wage,note";
    std::vector<std::string> rows;

    StaffList(int count, unsigned seed) {
        std::mt19937 rng(seed);
        for (int i = 0; i < count; ++i) {
            std::string note;
            switch (rng() % 8) {
                case 0: note = "\"" + repeated("line\n", rng() % 400) + "\""; break;
                case 1: note = "\"a \"\"quoted\"\" w\xC3\xB6rd,\r\nnext\""; break;
                case 2: note = "\"" + std::string(rng() % 3000, '\n') + "\""; break;
                case 3: break;
                default: note = "n" + std::to_string(rng() % 1000);
            }
            rows.push_back(std::to_string(i) + "," + std::to_string(1 + rng() % 6) + "," +
                           std::to_string(500 + rng() % 11500) + "," + note);
        }
    }
    static std::string repeated(const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t k = 0; k < n; ++k) out += s;
        return out;
    }
    std::string text(const std::string& line_end) const {
        std::string out = header + line_end;
        for (std::size_t k = 0; k < rows.size(); ++k) out += rows[k] + (k % 37 == 5 ? line_end + line_end : line_end);
        return out;
    }
};

struct CalcRun {
    bool refused = false;
    std::string out, err;
};

CalcRun calculated(const std::string& input, const records::CalcOptions& o) {
    static const payroll::MasterData m = shipped_master_data();
    std::istringstream in(input);
    std::ostringstream out, err;
    CalcRun r;
    r.refused = records::calculate(in, {out, err}, o, m);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Each row computed on its own, from an input too small to be cut: their output rows end
// to end, after the header row.
std::string row_by_row(const StaffList& list, const records::CalcOptions& o) {
    std::string out;
    for (std::size_t k = 0; k < list.rows.size(); ++k) {
        const std::string one = calculated(list.header + "\n" + list.rows[k] + "\n", o).out;
        const std::size_t header_end = o.format == "jsonl" ? 0 : one.find('\n') + 1;
        out += k == 0 ? one : one.substr(header_end);
    }
    return out;
}

records::CalcOptions options(const char* format, bool euro, bool excel) {
    records::CalcOptions o;
    o.format = format;
    o.euro = euro;
    o.list.excel = excel;  // Windows-1252 both ways, the decimal comma and CR LF out
    if (excel) o.list.delimiter = ",";
    o.workers = 4;
    return o;
}

TEST(CalcPieces, RowsReadInPiecesOnSeveralWorkersComeOutAsEachRowOnItsOwn) {
    records::CalcOptions bounded = options("csv", false, false);
    bounded.most_row_bytes = 1 << 20;
    const struct {
        const char* what;
        records::CalcOptions o;
        const char* line_end;
        bool long_row;  // a row longer than a piece may be: the rest is read in turn
    } cases[] = {
        {"csv", bounded, "\n", true},
        {"jsonl, CR LF in", options("jsonl", false, false), "\r\n", false},
        {"euro", options("csv", true, false), "\n", false},
        {"German Excel", options("csv", false, true), "\r\n", false},
    };
    for (const auto& c : cases) {
        StaffList list(3000, 95);
        // Past the bound too: passed over unread, not held.
        if (c.long_row) list.rows[1999] = "1999,1,4000," + std::string(9 << 19, 'x');
        // Refused late, past many pieces (and past the long row).
        for (int bad : {1500, 2100, 2101, 2800, 2950, 2990}) list.rows[static_cast<std::size_t>(bad)] = std::to_string(bad) + ",1,bad,";
        const CalcRun r = calculated(list.text(c.line_end), c.o);
        ASSERT_GT(list.text(c.line_end).size(), 512u << 10) << "several pieces";
        EXPECT_TRUE(r.refused) << c.what;
        EXPECT_TRUE(r.out == row_by_row(list, c.o)) << c.what;
        const std::string bad = ": gross_wage: \"bad\" is not a number";
        const std::string listed = c.long_row ? "7 rows refused (the header is row 1): row 1502" + bad + "; row 2001: " +
                                                    records::too_long_row_reason().english + "; row 2102" + bad + "; row 2103" +
                                                    bad + "; row 2802" + bad + "; ...\n"
                                              : "6 rows refused (the header is row 1): row 1502" + bad + "; row 2102" + bad +
                                                    "; row 2103" + bad + "; row 2802" + bad + "; row 2952" + bad + "; ...\n";
        EXPECT_NE(r.err.find(listed), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST(CalcPieces, AFaultLateInTheInputCountsTheRowsBeforeIt) {
    const StaffList list(3000, 33);
    std::vector<std::string> stray = list.rows;
    stray[2500] = "2500,1,40\"00,x";
    std::string stray_text = list.header + "\n";
    for (const std::string& row : stray) stray_text += row + "\n";
    const struct {
        const char* what;
        std::string input;
        const char* message;
    } cases[] = {
        {"a quote within a field", stray_text, "the input is not valid CSV after row 2501: "},
        {"a quoted field not closed", list.text("\n") + "1,4000,\"never closed\n1,2\n",
         "the input is not valid CSV after row 3001: a quoted field is not closed"},
    };
    for (const auto& c : cases) {
        for (unsigned workers : {1u, 4u}) {
            records::CalcOptions o;
            o.workers = workers;
            try {
                calculated(c.input, o);
                ADD_FAILURE() << c.what << ": no fault";
            } catch (const records::Failure& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            }
        }
    }
}

// Counts the output's flushes.
struct CountingOutput : std::stringbuf {
    int syncs = 0;
    int sync() override {
        ++syncs;
        return std::stringbuf::sync();
    }
};

TEST(CalcPieces, AnInputTiedToTheOutputDoesNotFlushItFromTheReadingThread) {
    // Standard input is tied to standard output: each read flushed the output, from the
    // thread reading, while another wrote to it.
    const StaffList list(3000, 7);
    std::istringstream in(list.text("\n"));
    CountingOutput buffer;
    std::ostream out(&buffer);
    in.tie(&out);
    std::ostringstream err;
    records::CalcOptions o;
    o.workers = 4;
    records::calculate(in, {out, err}, o, shipped_master_data());
    EXPECT_EQ(buffer.syncs, 1) << "the one flush at the end";
    EXPECT_EQ(in.tie(), &out) << "tied again after";
    EXPECT_TRUE(buffer.str() == row_by_row(list, o));
}

}  // namespace
