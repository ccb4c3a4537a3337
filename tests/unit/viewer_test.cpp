#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/headless_console.h"
#include "platform/instructions_viewer.h"
#include "platform/keys.h"
#include "test_support.h"

namespace {

std::string row_of(const VideoMemory& v, int row) {
    std::string bytes;
    for (int col = 1; col <= kCols; ++col) bytes += static_cast<char>(v.at(row, col).ch);
    return bytes;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct Viewer : ::testing::Test {
    std::filesystem::path dir = make_scratch_folder();
    std::filesystem::path doc = dir / "BEDIENUNG.DOC";
    HeadlessConsole con;
    VideoMemory video;

    ~Viewer() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Runs the viewer on the keys (Esc appended) and returns whether it showed the file.
    bool view(std::vector<int> keys) {
        keys.push_back(key::Esc);
        con.push(keys);
        return view_text_file(con, video, doc);
    }
};

// A file of n numbered lines, CR LF.
std::string numbered_lines(int n) {
    std::string text;
    char line[32];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(line, sizeof line, "Zeile %03d\r\n", i);
        text += line;
    }
    return text;
}

TEST_F(Viewer, ShowsTheLinesAsTheyAreInTheFile) {
    const std::string umlauts = cp437::from_utf8("Größe: Übersicht für Ärzte ─┘");
    write_file(doc, umlauts + "\r\n" + "a\tb\tc\r\n" + std::string(85, 'x') + "\r\n" +
                        "\r\n" + "LF only\n" + "no end");
    ASSERT_TRUE(view({}));
    EXPECT_EQ(trimmed(row_of(video, 1)), umlauts);
    EXPECT_EQ(trimmed(row_of(video, 2)), "a       b       c");
    EXPECT_EQ(row_of(video, 3), std::string(80, 'x'));
    EXPECT_EQ(trimmed(row_of(video, 4)), "");
    EXPECT_EQ(trimmed(row_of(video, 5)), "LF only");
    EXPECT_EQ(trimmed(row_of(video, 6)), "no end");
    for (int row = 1; row <= 24; ++row)
        for (int col = 1; col <= kCols; ++col) ASSERT_EQ(video.at(row, col).attr, 0x07) << row << "," << col;
    EXPECT_FALSE(video.cursor_visible);
    EXPECT_NE(row_of(video, 25).find("Zeile 1-6 von 6"), std::string::npos) << row_of(video, 25);
}

TEST_F(Viewer, CtrlZEndsTheText) {
    write_file(doc, "eins\r\nzwei\r\n\x1A" "Rest\r\n");
    ASSERT_TRUE(view({}));
    EXPECT_EQ(trimmed(row_of(video, 2)), "zwei");
    EXPECT_EQ(trimmed(row_of(video, 3)), "");
}

TEST_F(Viewer, KeysScrollWithinTheFile) {
    write_file(doc, numbered_lines(100));
    const int last_top = 100 - 24 + 1;
    struct Case {
        std::vector<int> keys;
        int first_line;
    };
    const std::vector<Case> cases = {
        {{}, 1},
        {{key::Down}, 2},
        {{key::Down, key::Down, key::Up}, 2},
        {{key::Up}, 1},
        {{key::PgDn}, 25},
        {{key::PgDn, key::PgDn, key::PgUp}, 25},
        {{key::PgDn, key::PgDn, key::PgDn, key::PgDn, key::PgDn}, last_top},
        {{key::End}, last_top},
        {{key::End, key::Down}, last_top},
        {{key::End, key::Up}, last_top - 1},
        {{key::End, key::Home}, 1},
        {{key::Enter, 'x', key::Left, key::F3}, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(view(c.keys));
        char expected[32];
        std::snprintf(expected, sizeof expected, "Zeile %03d", c.first_line);
        EXPECT_EQ(trimmed(row_of(video, 1)), expected) << "after " << c.keys.size() << " keys";
        std::snprintf(expected, sizeof expected, "Zeile %03d", c.first_line + 23);
        EXPECT_EQ(trimmed(row_of(video, 24)), expected);
        EXPECT_EQ(con.keys_left(), 0u);
    }
}

TEST_F(Viewer, AShortFileDoesNotScroll) {
    write_file(doc, numbered_lines(3));
    ASSERT_TRUE(view({key::End, key::PgDn, key::Down}));
    EXPECT_EQ(trimmed(row_of(video, 1)), "Zeile 001");
    EXPECT_EQ(trimmed(row_of(video, 3)), "Zeile 003");
    EXPECT_EQ(trimmed(row_of(video, 4)), "");
}

TEST_F(Viewer, AFileThatCannotBeReadIsRefusedWithoutReadingKeys) {
    con.push(key::Esc);
    EXPECT_FALSE(view_text_file(con, video, dir / "FEHLT.DOC"));
    EXPECT_FALSE(view_text_file(con, video, dir));
    EXPECT_EQ(con.keys_left(), 1u);
}

TEST(ShippedInstructions, AreCp437WithCrLfAndFitTheScreen) {
    const std::string bytes = read_file(std::filesystem::path(BRIXO_DATA_DIR) / "BEDIENUNG.DOC");
    ASSERT_FALSE(bytes.empty());
    std::size_t start = 0;
    int lines = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "last line without CR LF";
        ASSERT_TRUE(end > start && bytes[end - 1] == '\r') << "line " << lines + 1;
        const std::string line = bytes.substr(start, end - 1 - start);
        EXPECT_LE(line.size(), 80u) << "line " << lines + 1;
        EXPECT_EQ(line.find('\t'), std::string::npos);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        start = end + 1;
        ++lines;
    }
    // Every menu item is explained, in CP437.
    for (const char* item : {"Nettolohnberechnung", "Stammdatenerfassung", "Einkommensteuer",
                             "Tabellen drucken", "Netto ──> Brutto", "Bedienungshinweise",
                             "LPT1.PRN", "Stamm.dat", "F3"})
        EXPECT_NE(bytes.find(cp437::from_utf8(item)), std::string::npos) << item;
}

}  // namespace
