// The font reader of the PDF plugin on the font the PDFs embed: its Unicode map and metrics,
// and a subset that keeps what is asked for (with the parts of composite glyphs) and is a
// well-formed font file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "printer/plugin/truetype.h"

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::string font_bytes() {
    std::ifstream in(kFont, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t file_sum(const std::string& f) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < f.size(); i += 4) {
        std::uint32_t w = 0;
        for (std::size_t k = 0; k < 4; ++k) w = w << 8 | (i + k < f.size() ? static_cast<unsigned char>(f[i + k]) : 0u);
        sum += w;
    }
    return sum;
}

TEST(TrueType, MapMetricsAndSubset) {
    const std::string bytes = font_bytes();
    ASSERT_FALSE(bytes.empty()) << kFont << " is missing (fonts-dejavu-core)";
    const truetype::Font font(bytes);
    const unsigned a = font.glyph(U'A'), umlaut = font.glyph(U'\u00c4'), bar = font.glyph(U'\u2502'),
                   b = font.glyph(U'B');
    ASSERT_NE(a, 0u);
    ASSERT_NE(umlaut, 0u);
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(font.glyph(U'\U0001F600'), 0u);  // not in the font
    EXPECT_EQ(font.units_per_em(), 2048);
    // A monospaced font: every character as wide as the next.
    EXPECT_EQ(font.advance(a), font.advance(bar));
    EXPECT_GT(font.box(a).y_max, 0);

    const truetype::Font subset(font.subset({umlaut, bar}));
    EXPECT_EQ(file_sum(font.subset({umlaut, bar})), 0xB1B0AFBAu);  // the whole file's checksum
    EXPECT_EQ(subset.glyph_count(), font.glyph_count());             // glyph numbers unchanged
    const auto same = [](truetype::Box x, truetype::Box y) {
        return x.x_min == y.x_min && x.y_min == y.y_min && x.x_max == y.x_max && x.y_max == y.y_max;
    };
    EXPECT_TRUE(same(subset.box(umlaut), font.box(umlaut)));
    EXPECT_TRUE(same(subset.box(bar), font.box(bar)));
    EXPECT_TRUE(same(subset.box(0), font.box(0)));   // the missing-glyph box stays
    EXPECT_TRUE(same(subset.box(b), truetype::Box{}));  // not asked for: empty
    // Ä is built from A and the diaeresis: A comes along.
    EXPECT_TRUE(same(subset.box(a), font.box(a)));
}

TEST(TrueType, BrokenFilesAreRefused) {
    const std::string bytes = font_bytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_THROW(truetype::Font(""), truetype::FontError);
    EXPECT_THROW(truetype::Font("not a font at all, only text"), truetype::FontError);
    EXPECT_THROW(truetype::Font(bytes.substr(0, 4096)), truetype::FontError);  // tables cut off
}

}  // namespace
