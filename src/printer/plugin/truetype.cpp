/*
 * Parses a TrueType file once, in the constructor, into a table directory and a few numbers, then
 * answers glyph, metric and outline queries by reading the kept bytes again. Number reads go
 * through a Reader, so one past the end throws FontError. subset() follows composite glyphs with
 * glyph_data(), rebuilds the outline and offset tables, and wraps them with copies of the others
 * in a new file. The methods are const and share what the constructor stored.
 */
#include "printer/plugin/truetype.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace truetype {

namespace {

// Packs four characters big-endian, so "true" gives 0x74727565 and compares equal to what u32()
// reads from a file. Without the unsigned char casts, a byte of 0x80 or more could spread its sign
// over the higher bits.
std::uint32_t tag_of(const char* t) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 8 | static_cast<unsigned char>(t[3]);
}

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v >> 8 & 0xff);
    out += static_cast<char>(v & 0xff);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xffff);
}

// Overwrites four bytes in place; they must already exist, since the string is not grown.
void set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i) & 0xff);
}

// The sum of the big-endian 32-bit words of a table, padded with zeros.
std::uint32_t checksum(std::string_view data) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
        // The sum wraps modulo 2^32, as the format wants. Five bytes 00 00 00 01 02 make the words
        // 1 and 0x02000000, so the sum is 0x02000001.
        sum += word;
    }
    return sum;
}

// Composite glyph flags.
constexpr unsigned kWordArguments = 0x1, kScale = 0x8, kMoreComponents = 0x20, kXYScale = 0x40, kTwoByTwo = 0x80;

}  // namespace

// Reads big-endian numbers inside the file, refusing anything past its end.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    std::uint32_t u(std::size_t at, int bytes) const {
        // Comparing what is left after `at`, instead of computing at + bytes, keeps a huge offset
        // from wrapping round and passing.
        if (at > data_.size() || data_.size() - at < static_cast<std::size_t>(bytes)) throw FontError("the font file is cut short");
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(data_[at + static_cast<std::size_t>(i)]);
        return v;
    }
    unsigned u16(std::size_t at) const { return u(at, 2); }
    std::uint32_t u32(std::size_t at) const { return u(at, 4); }
    // Narrowing to 16 bits first brings the sign out: 0xfffe reads as -2.
    int s16(std::size_t at) const { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(at))); }

private:
    std::string_view data_;
};

Font::Font(std::string file) : file_(std::move(file)) {
    const Reader r(file_);
    const std::uint32_t version = r.u32(0);
    if (version != 0x00010000 && version != tag_of("true")) throw FontError("not a TrueType font file");
    const unsigned count = r.u16(4);
    for (unsigned i = 0; i < count; ++i) {
        // Directory entries of 16 bytes follow a 12-byte header: tag, checksum, offset, length.
        // The checksum is not read.
        const std::size_t at = 12 + 16 * static_cast<std::size_t>(i);
        const Table t{r.u32(at + 8), r.u32(at + 12)};
        // Once this holds for each table, later substr() calls at a table's offset cannot throw.
        if (t.offset > file_.size() || file_.size() - t.offset < t.length) throw FontError("a table of the font lies outside the file");
        tables_.emplace_back(r.u32(at), t);
    }
    const Table head = table("head"), hhea = table("hhea"), maxp = table("maxp");
    glyf_ = table("glyf");
    loca_ = table("loca");
    hmtx_ = table("hmtx");
    units_per_em_ = static_cast<int>(r.u16(head.offset + 18));
    if (units_per_em_ == 0) throw FontError("the font has no em size");
    font_box_ = {r.s16(head.offset + 36), r.s16(head.offset + 38), r.s16(head.offset + 40), r.s16(head.offset + 42)};
    long_loca_ = r.s16(head.offset + 50) == 1;
    ascender_ = r.s16(hhea.offset + 4);
    descender_ = r.s16(hhea.offset + 6);
    metrics_ = r.u16(hhea.offset + 34);
    glyphs_ = r.u16(maxp.offset + 4);
    // advance() relies on metrics_ being at least 1, as it subtracts 1 from it. The loca table
    // needs one entry more than there are glyphs, because a glyph ends where the next begins: 100
    // glyphs take 404 bytes in the long form, 202 in the short.
    if (metrics_ == 0 || metrics_ > glyphs_ || hmtx_.length < 4 * metrics_ ||
        loca_.length < (long_loca_ ? 4u : 2u) * (glyphs_ + 1))
        throw FontError("the font's glyph tables do not agree");
    // The Unicode map: Windows Unicode (full or BMP) or a Unicode platform table.
    // A font without one (as a subset) is named by glyph numbers only.
    const Table* cmap_table = find("cmap");
    // cmap_format_ stays 0 here, which makes glyph() answer 0 for every character.
    if (cmap_table == nullptr) return;
    const Table cmap = *cmap_table;
    const unsigned maps = r.u16(cmap.offset + 2);
    int best = 0;
    for (unsigned i = 0; i < maps; ++i) {
        const std::size_t rec = cmap.offset + 4 + 8 * static_cast<std::size_t>(i);
        const unsigned platform = r.u16(rec), encoding = r.u16(rec + 2);
        // Map offsets count from the start of the cmap table, not of the file.
        const std::uint32_t at = cmap.offset + r.u32(rec + 4);
        const int format = static_cast<int>(r.u16(at));
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        // Format 12 outranks format 4 because it also reaches characters above 0xffff. Between
        // maps of equal rank the first one stays, as only a higher rank replaces it.
        const int rank = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
        if (rank > best) {
            best = rank;
            cmap_ = at;
            cmap_format_ = format;
        }
    }
    if (best == 0) throw FontError("the font has no Unicode map");
}

// The pointer leads into tables_, which only the constructor fills, so it must not be held while
// entries are still being added.
const Font::Table* Font::find(const char* tag) const {
    const std::uint32_t t = tag_of(tag);
    for (const auto& [name, place] : tables_)
        if (name == t) return &place;
    return nullptr;
}

Font::Table Font::table(const char* tag) const {
    const Table* t = find(tag);
    if (t == nullptr) throw FontError(std::string("the font has no ") + tag + " table");
    return *t;
}

unsigned Font::glyph(char32_t c) const {
    if (cmap_format_ == 0) return 0;
    const Reader r(file_);
    if (cmap_format_ == 12) {
        const std::uint32_t groups = r.u32(cmap_ + 12);
        for (std::uint32_t i = 0; i < groups; ++i) {
            const std::size_t g = cmap_ + 16 + 12 * static_cast<std::size_t>(i);
            const std::uint32_t first = r.u32(g), last = r.u32(g + 4);
            // A group holds its first character, last character and first glyph. A group 0x41 to
            // 0x5a starting at glyph 36 gives 38 for 0x43.
            if (c >= first && c <= last) return r.u32(g + 8) + (c - first);
        }
        return 0;
    }
    if (c > 0xffff) return 0;
    const unsigned segments = r.u16(cmap_ + 6) / 2;
    // Four parallel arrays of 16-bit values lie one after another; the extra 2 steps over a
    // padding word after the segment ends.
    const std::size_t ends = cmap_ + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      ranges = deltas + 2 * segments;
    for (unsigned i = 0; i < segments; ++i) {
        // Segments are sorted by their end, so the first one ending at or after c is the only one
        // that can hold it; if it starts later, c lies in a gap.
        if (c > r.u16(ends + 2 * i)) continue;
        const unsigned start = r.u16(starts + 2 * i);
        if (c < start) return 0;
        const unsigned delta = r.u16(deltas + 2 * i), range = r.u16(ranges + 2 * i);
        // The delta is added modulo 65536, which lets it act as a negative number: 0x41 + 0xffe3
        // is 0x10024, masked to glyph 0x24.
        if (range == 0) return (c + delta) & 0xffff;
        // The range value is a byte distance from its own position in the file, hence the address
        // of that word in the sum. An entry of 0 means no glyph and must not get the delta.
        const unsigned g = r.u16(ranges + 2 * i + range + 2 * (c - start));
        return g == 0 ? 0 : (g + delta) & 0xffff;
    }
    return 0;
}

int Font::advance(unsigned glyph) const {
    const Reader r(file_);
    // Glyphs past the last full metric share its advance: with metrics_ at 3, glyph 10 reads entry
    // 2.
    return static_cast<int>(r.u16(hmtx_.offset + 4 * static_cast<std::size_t>(std::min(glyph, metrics_ - 1))));
}

std::uint32_t Font::glyph_offset(unsigned glyph) const {
    // Short entries store half the offset, so a stored 50 means byte 100.
    const Reader r(file_);
    return long_loca_ ? r.u32(loca_.offset + 4 * static_cast<std::size_t>(glyph))
                      : 2 * r.u16(loca_.offset + 2 * static_cast<std::size_t>(glyph));
}

std::string_view Font::glyph_data(unsigned glyph) const {
    if (glyph >= glyphs_) return {};
    // The bound check above keeps glyph + 1 within the extra last entry. Equal offsets mean a
    // glyph without an outline.
    const std::uint32_t from = glyph_offset(glyph), to = glyph_offset(glyph + 1);
    if (to < from || to > glyf_.length) throw FontError("a glyph of the font lies outside its table");
    // The view points into file_ and lasts no longer than the font does.
    return std::string_view(file_).substr(glyf_.offset + from, to - from);
}

Box Font::box(unsigned glyph) const {
    const std::string_view g = glyph_data(glyph);
    // An outline starts with a 10-byte header: the contour count, then the four bounds read below.
    if (g.size() < 10) return {};
    const Reader r(g);
    return {r.s16(2), r.s16(4), r.s16(6), r.s16(8)};
}

std::string Font::subset(const std::vector<unsigned>& used) const {
    // The glyphs wanted, with the parts of composite ones, however deep.
    std::vector<bool> keep(glyphs_, false);
    std::vector<unsigned> todo(used);
    todo.push_back(0);
    while (!todo.empty()) {
        const unsigned g = todo.back();
        todo.pop_back();
        // Skipping glyphs already kept also ends the loop when composites refer to each other in a
        // circle.
        if (g >= glyphs_ || keep[g]) continue;
        keep[g] = true;
        const std::string_view data = glyph_data(g);
        if (data.size() < 10) continue;
        const Reader r(data);
        // A negative contour count marks a composite glyph; a simple one has no parts to follow.
        if (r.s16(0) >= 0) continue;
        for (std::size_t at = 10;;) {
            const unsigned flags = r.u16(at);
            todo.push_back(r.u16(at + 2));
            // A part takes flags, a glyph number, two arguments and an optional transform. Flags
            // 0x29 mean word arguments, one scale and more parts, so the next part is 4 + 4 + 2 =
            // 10 bytes on.
            at += 4 + ((flags & kWordArguments) ? 4 : 2);
            at += (flags & kScale) ? 2 : (flags & kXYScale) ? 4 : (flags & kTwoByTwo) ? 8 : 0;
            if (!(flags & kMoreComponents)) break;
        }
    }
    std::string glyf, loca;
    for (unsigned g = 0; g < glyphs_; ++g) {
        // The offset is written for dropped glyphs too, so they come out empty and the numbering
        // holds. Keeping 0 and 2, with 10 bytes for glyph 0, gives offsets 0, 12, 12.
        put32(loca, static_cast<std::uint32_t>(glyf.size()));
        if (!keep[g]) continue;
        glyf += glyph_data(g);
        glyf.resize((glyf.size() + 3) & ~std::size_t{3}, '\0');
    }
    put32(loca, static_cast<std::uint32_t>(glyf.size()));

    const auto copy = [&](const char* tag) {
        const Table* t = find(tag);
        // A missing table becomes an empty string, which the directory below leaves out.
        return t == nullptr ? std::string() : file_.substr(t->offset, t->length);
    };
    std::string head = copy("head");
    set32(head, 8, 0);     // checkSumAdjustment, set when the file is whole
    head[50] = 0;          // the new loca is of long offsets
    head[51] = 1;
    // Sorted by tag, as the table directory must be.
    const std::array<std::pair<const char*, std::string>, 9> tables{{{"cvt ", copy("cvt ")},
                                                                    {"fpgm", copy("fpgm")},
                                                                    {"glyf", std::move(glyf)},
                                                                    {"head", std::move(head)},
                                                                    {"hhea", copy("hhea")},
                                                                    {"hmtx", copy("hmtx")},
                                                                    {"loca", std::move(loca)},
                                                                    {"maxp", copy("maxp")},
                                                                    {"prep", copy("prep")}}};
    unsigned count = 0;
    for (const auto& t : tables) count += !t.second.empty();
    // The header's search fields need the largest power of two not above the count: for 9 tables
    // power is 8, log2 is 3, and the fields are 128, 3 and 16.
    unsigned power = 1, log2 = 0;
    while (power * 2 <= count) power *= 2, ++log2;
    std::string out;
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, power * 16);
    put16(out, log2);
    put16(out, count * 16 - power * 16);
    std::size_t offset = 12 + 16 * static_cast<std::size_t>(count), head_at = 0;
    for (const auto& [tag, data] : tables) {
        if (data.empty()) continue;
        out.append(tag, 4);
        put32(out, checksum(data));
        put32(out, static_cast<std::uint32_t>(offset));
        put32(out, static_cast<std::uint32_t>(data.size()));
        if (std::strcmp(tag, "head") == 0) head_at = offset;
        // Offsets advance by padded sizes while the directory records the unpadded ones; the loop
        // that writes the data must use the same order and padding.
        offset += (data.size() + 3) & ~std::size_t{3};
    }
    for (const auto& t : tables) {
        out += t.second;
        out.resize((out.size() + 3) & ~std::size_t{3}, '\0');
    }
    // The sum has to be taken while the adjustment field is still zero and all tables are in
    // place.
    set32(out, head_at + 8, 0xB1B0AFBA - checksum(out));
    return out;
}

}  // namespace truetype
