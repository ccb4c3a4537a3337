#pragma once
// Just enough of a TrueType font file for embedding it in a PDF: the glyph of a character,
// the metrics a PDF font descriptor gives, and a subset that keeps only the glyphs a
// document uses (glyph numbers unchanged, so a document can name them as the font does).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace truetype {

// A font file that is not what it claims, or is cut short.
struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Box {
    int x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // font units
};

class Font {
public:
    // Reads the tables it needs; throws FontError when one is missing or broken, or when a
    // map it has is of no Unicode.
    explicit Font(std::string file);

    // The glyph of a Unicode character in the font's Unicode map, 0 when it has none (or
    // the font has no map).
    unsigned glyph(char32_t c) const;
    unsigned glyph_count() const { return glyphs_; }
    int units_per_em() const { return units_per_em_; }
    int advance(unsigned glyph) const;   // font units
    Box box(unsigned glyph) const;       // of the outline; empty glyphs give all zeros
    Box font_box() const { return font_box_; }
    int ascender() const { return ascender_; }
    int descender() const { return descender_; }

    // A font file with the outlines of `used` (and of the glyphs they are built from) only;
    // every other glyph is empty. Glyph 0 is always kept: viewers draw it for a missing one.
    std::string subset(const std::vector<unsigned>& used) const;

private:
    struct Table {
        std::uint32_t offset = 0, length = 0;
    };
    Table table(const char* tag) const;
    const Table* find(const char* tag) const;
    std::uint32_t glyph_offset(unsigned glyph) const;
    std::string_view glyph_data(unsigned glyph) const;

    std::string file_;
    std::vector<std::pair<std::uint32_t, Table>> tables_;  // tag, place
    Table glyf_, loca_, hmtx_;
    bool long_loca_ = false;
    unsigned glyphs_ = 0, metrics_ = 0;
    int units_per_em_ = 0, ascender_ = 0, descender_ = 0;
    Box font_box_;
    // The format 4 or 12 Unicode map.
    std::uint32_t cmap_ = 0;
    int cmap_format_ = 0;
};

}  // namespace truetype
