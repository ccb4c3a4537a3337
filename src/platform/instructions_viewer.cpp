#include "platform/instructions_viewer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace {

constexpr int kTextRows = kRows - 1;  // the last row is the status line
constexpr unsigned char kTextAttr = 0x07;    // light grey on black
constexpr unsigned char kStatusAttr = 0x70;  // black on light grey
constexpr int kTabWidth = 8;

// The file's lines as shown: CR LF or LF ends a line, a Ctrl-Z ends the text (DOS end of
// file), tabs expand to the next multiple of 8, everything past column 80 is cut.
std::vector<std::string> screen_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (char ch : bytes) {
        if (ch == '\x1A') break;
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            continue;
        }
        open = true;
        if (ch == '\r') continue;
        if (ch == '\t') {
            line.append(kTabWidth - line.size() % kTabWidth, ' ');
        } else {
            line += ch;
        }
        if (line.size() > kCols) line.resize(kCols);
    }
    if (open) lines.push_back(line);
    return lines;
}

void put_row(VideoMemory& video, int row, const std::string& bytes, unsigned char attr) {
    for (int col = 1; col <= kCols; ++col) {
        const auto i = static_cast<std::size_t>(col - 1);
        const char ch = i < bytes.size() ? bytes[i] : ' ';
        video.at(row, col) = Cell{static_cast<unsigned char>(ch), attr};
    }
}

std::string status_line(const std::string& name, int top, int count) {
    const int first = count == 0 ? 0 : top + 1;
    const int last = std::min(top + kTextRows, count);
    char where[64];
    std::snprintf(where, sizeof where, "   Zeile %d-%d von %d", first, last, count);
    std::string left = " " + name + where;
    const std::string right = cp437::from_utf8("↑ ↓ Bild↑ Bild↓ Pos1 Ende   ESC = zurück ");
    if (left.size() + right.size() > kCols) left.resize(kCols - right.size());
    return left + std::string(kCols - left.size() - right.size(), ' ') + right;
}

}  // namespace

bool view_text_file(Console& console, VideoMemory& video, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;

    const std::vector<std::string> lines = screen_lines(bytes);
    const int count = static_cast<int>(lines.size());
    const int last_top = std::max(0, count - kTextRows);
    const std::string name = cp437::from_utf8(file.filename().string());
    int top = 0;
    video.cursor_visible = false;
    for (;;) {
        for (int r = 0; r < kTextRows; ++r) {
            const int i = top + r;
            put_row(video, r + 1, i < count ? lines[static_cast<std::size_t>(i)] : std::string(), kTextAttr);
        }
        put_row(video, kRows, status_line(name, top, count), kStatusAttr);
        switch (console.read_key(video)) {
            case key::Esc: return true;
            case key::Down: top = std::min(top + 1, last_top); break;
            case key::Up: top = std::max(top - 1, 0); break;
            case key::PgDn: top = std::min(top + kTextRows, last_top); break;
            case key::PgUp: top = std::max(top - kTextRows, 0); break;
            case key::Home: top = 0; break;
            case key::End: top = last_top; break;
            default: break;  // like LIST: other keys do nothing
        }
    }
}
