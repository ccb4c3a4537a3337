#include "platform/instructions_viewer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/keys.h"

bool view_text_file(Console& console, VideoMemory& video, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::string line;
    for (char ch : bytes) {
        if (ch == '\n') { lines.push_back(line); line.clear(); }
        else if (ch != '\r') line += ch;
    }
    if (!line.empty()) lines.push_back(line);
    const int page = kRows;
    int top = 0;
    const int last_top = std::max(0, static_cast<int>(lines.size()) - page);
    for (;;) {
        for (int r = 0; r < kRows; ++r) {
            const std::string* l = top + r < static_cast<int>(lines.size()) ? &lines[top + r] : nullptr;
            for (int c = 0; c < kCols; ++c) {
                unsigned char ch = l && c < static_cast<int>(l->size()) ? static_cast<unsigned char>((*l)[c]) : ' ';
                video.at(r + 1, c + 1) = Cell{ch, 0x07};
            }
        }
        video.cursor_visible = false;
        const int k = console.read_key(video);
        if (k == key::Esc) return true;
        if (k == key::Down) top = std::min(top + 1, last_top);
        else if (k == key::Up) top = std::max(top - 1, 0);
        else if (k == key::PgDn) top = std::min(top + page, last_top);
        else if (k == key::PgUp) top = std::max(top - page, 0);
        else if (k == key::Home) top = 0;
        else if (k == key::End) top = last_top;
    }
}
