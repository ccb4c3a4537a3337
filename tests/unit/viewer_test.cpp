/*
 * Drives view_text_file with scripted keys on a headless console and reads the picture back from
 * video memory as rows of CP437 bytes. The usual path is to write a file into the scratch folder,
 * queue the keys with a closing Esc, and check the 24 text rows and the status line in row 25.
 * Other tests cover paths that must be refused with the keys left untouched, and a file larger
 * than the address space allowed, which is viewed in a child process. The last test does not open
 * the viewer: it holds the shipped instructions to a form that fits the screen.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cp437/cp437.h"
#include "platform/headless_console.h"
#include "platform/instructions_viewer.h"
#include "platform/keys.h"
#include "test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The
// conditions are nested because a preprocessor without __has_feature could not parse the call
// within the outer one.
#define BRIXO_CLANG_ASAN 1
#endif
#endif
#ifndef BRIXO_CLANG_ASAN
#define BRIXO_CLANG_ASAN 0
#endif

namespace {

// Rows and columns count from 1. The result has kCols bytes, trailing blanks included, so an index
// into it is the screen column less one.
std::string row_of(const VideoMemory& v, int row) {
    std::string bytes;
    for (int col = 1; col <= kCols; ++col) bytes += static_cast<char>(v.at(row, col).ch);
    return bytes;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The ScratchTest base is built first, so doc can be formed from its dir. The video memory belongs
// to the fixture, so the picture can still be checked after view() has returned.
struct Viewer : ScratchTest {
    std::filesystem::path doc = dir / "BEDIENUNG.DOC";
    HeadlessConsole con;
    VideoMemory video;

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
    // One line for each rule: tab stops every 8 columns (b lands in column 9, c in 17), 85
    // characters cut to 80 instead of wrapped, an empty line kept, a bare LF accepted as a line
    // end, and a last line without one still counted, which makes 6.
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
    // The byte 1A ends the text as in DOS, so "Rest" must not appear in row 3.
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
    // A page is 24 lines: PgDn twice goes from 1 to 25 to 49, and PgUp returns to 25. Five times
    // would reach 121, so the top stops at 77. The keys of the last case neither scroll nor close
    // the viewer.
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
        // Had an earlier key closed the viewer, the rest would be left over and would spoil the
        // next case.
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
    // A single Esc is queued for all four calls; it must still be there at the end.
    con.push(key::Esc);
    EXPECT_FALSE(view_text_file(con, video, dir / "FEHLT.DOC"));
    EXPECT_FALSE(view_text_file(con, video, dir));
    // Neither a FIFO without a writer nor an endless device may hold the viewer.
    ASSERT_EQ(::mkfifo((dir / "FIFO.DOC").c_str(), 0600), 0);
    EXPECT_FALSE(view_text_file(con, video, dir / "FIFO.DOC"));
    std::filesystem::create_symlink("/dev/zero", dir / "NULL.DOC");
    EXPECT_FALSE(view_text_file(con, video, dir / "NULL.DOC"));
    EXPECT_EQ(con.keys_left(), 1u);
}

// Three million empty lines: the viewer keeps only some of their starts, and every page
// still shows the right lines; the status line keeps its figures apart from the keys.
TEST_F(Viewer, AHugeFileShowsEveryPageAndItsPlace) {
    std::string text;
    for (long line = 1; line <= 3000000; ++line) {
        // Only the lines the cases look for carry a label. After End the top is 3000000 - 24 + 1 =
        // 2999977, and one Up needs 2999976.
        if (line <= 2 || line >= 2999976) text += "L" + std::to_string(line);
        text += '\n';
    }
    write_file(doc, text);
    struct Case {
        std::vector<int> keys;
        const char* first_row;
        const char* status;
    };
    const Case cases[] = {
        {{}, "L1", " Zeile 1-24 von 3000000"},
        {{key::End}, "L2999977", " Zeile 2999977-3000000 von 3000000"},
        {{key::End, key::Up}, "L2999976", " Zeile 2999976-2999999 von 3000000"},
        {{key::PgDn, key::PgDn}, "", " Zeile 49-72 von 3000000"},
        {{key::End, key::Home, key::Down}, "L2", " Zeile 2-25 von 3000000"},
    };
    const std::string keys = cp437::from_utf8("↑ ↓ Bild↑ Bild↓ Pos1 Ende   ESC = zurück ");
    for (const Case& c : cases) {
        ASSERT_TRUE(view(c.keys));
        EXPECT_EQ(trimmed(row_of(video, 1)), c.first_row);
        const std::string status = row_of(video, 25);
        // The extra blank proves that the figures do not run into the key help.
        EXPECT_EQ(status.substr(0, std::string(c.status).size() + 1), std::string(c.status) + " ");
        // The help is flush right. Converted to CP437 it is 41 bytes, one for each cell, so it
        // starts at index 39, while the longest status here takes 34.
        EXPECT_EQ(status.substr(kCols - keys.size()), keys);
    }
    ASSERT_TRUE(view({key::End}));
    EXPECT_EQ(trimmed(row_of(video, 23)), "L2999999");
    EXPECT_EQ(trimmed(row_of(video, 24)), "L3000000");
}

// Reading a file far larger than the memory the viewer may use: it pages through it.
TEST_F(Viewer, AFileLargerThanTheMemoryLimitIsShown) {
#if defined(__SANITIZE_ADDRESS__) || BRIXO_CLANG_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#else
    {
        std::FILE* f = std::fopen(doc.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("Anfang\r\n", f);
        // The text may still be in the stdio buffer at this point. Closing the file then writes it
        // at offset 0 and leaves the length as set.
        ASSERT_EQ(::ftruncate(::fileno(f), 512L << 20), 0);  // a sparse 512 MB tail of NULs
        std::fclose(f);
    }
    // Queued before the fork, so that the child's copy of the console holds it.
    con.push(key::Esc);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit applies to a whole process, so it is set in the child only. At 256 MB of
        // address space, half the file's size, neither loading nor mapping it whole can succeed.
        const rlimit limit{256L << 20, 256L << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        // The child leaves through _exit on each path: unwinding would run the fixture's cleanup
        // and delete the scratch folder under the parent. Exit code 1 means a wrong picture, 2 an
        // exception.
        try {
            const bool shown = view_text_file(con, video, doc);
            ::_exit(shown && trimmed(row_of(video, 1)) == "Anfang" ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(ShippedInstructions, AreCp437WithCrLfAndFitTheScreen) {
    const std::string bytes = read_file(std::filesystem::path(BRIXO_DATA_DIR) / "BEDIENUNG.DOC");
    ASSERT_FALSE(bytes.empty());
    std::size_t start = 0;
    int lines = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "last line without CR LF";
        // The test end > start comes first: for an LF at the very start of a line, end - 1 would
        // lie before that line.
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
