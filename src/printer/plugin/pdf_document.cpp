// The PDF plugin: the pages of the virtual printer written as PDF pages, in DejaVu Sans
// Mono found through fontconfig and embedded as a subset with its Unicode map, so the text
// can be searched and copied. A page is a line of text operators per printed line: the
// printer's own bytes are the character codes (a font encoding maps code page 437 to the
// font's glyphs), blanks are gaps, underlines are filled rectangles. Each page is
// written out as soon as it is made; the font, which must know every character used, at
// the end. Loaded by PdfWriter; nothing else links fontconfig.
#include "printer/pdf_plugin.h"
#include "printer/pdf_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <libdeflate.h>

#include "cp437/cp437.h"
#include "printer/plugin/truetype.h"

namespace vprinter {

namespace {

constexpr const char* kFamily = "DejaVu Sans Mono";
constexpr double kPointsPerInch = 72;
constexpr double kLinePoints = kPointsPerInch / kLinesPerInch;
// Underline below the baseline and its thickness, in em of the line's height.
constexpr double kUnderlineDepth = 0.14, kUnderlineThickness = 0.055;

bool has_family(FcPattern* p, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (std::strcmp(reinterpret_cast<const char*>(name), family) == 0) return true;
    return false;
}

// The font file through fontconfig, never a stand-in: fontconfig offers the nearest font
// it has, and another font would have other glyphs and widths.
std::string font_file() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
    if (pattern == nullptr) throw PdfError("fontconfig does not answer");
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    const bool found = match != nullptr && has_family(match, kFamily) &&
                       FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found && FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    std::string path = found ? reinterpret_cast<const char*>(file) : "";
    if (match != nullptr) FcPatternDestroy(match);
    if (!found) throw PdfError("the font DejaVu Sans Mono is missing (Debian package fonts-dejavu-core)");
    if (index != 0) throw PdfError("the font DejaVu Sans Mono cannot be loaded: " + path + " is a collection");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw PdfError("the font DejaVu Sans Mono cannot be loaded: " + path + " cannot be read");
    return bytes;
}

// The font and what the pages need of it: the glyph of each code page 437 character, a
// character's width and the height of a line's middle. Read once, for every document.
struct Typeface {
    truetype::Font font;
    std::array<unsigned, 256> glyph{};
    double advance = 0;  // em of a character's width
    int width = 0;       // the same in the 1/1000 em a PDF viewer advances by
    double centre = 0;   // em from the baseline up to a line's middle

    explicit Typeface(std::string file) : font(std::move(file)) {
        const double em = font.units_per_em();
        for (int b = 0x20; b <= 0xff; ++b) {
            const unsigned g = font.glyph(cp437::to_unicode(static_cast<unsigned char>(b)));
            if (g == 0 && b != ' ' && b != 0xff)
                throw PdfError("the font DejaVu Sans Mono lacks characters of code page 437");
            glyph[static_cast<std::size_t>(b)] = g;
        }
        advance = font.advance(glyph['M']) / em;
        width = static_cast<int>(std::lround(advance * 1000));
        // The box drawing line runs through the middle of the line: ruled tables join up.
        const truetype::Box bar = font.box(glyph[0xb3]);
        centre = (bar.y_max + bar.y_min) / 2.0 / em;
        if (advance <= 0) throw PdfError("the font DejaVu Sans Mono has no character width");
    }
};

const Typeface& typeface() {
    static std::mutex lock;
    static std::unique_ptr<Typeface> loaded;
    const std::lock_guard<std::mutex> hold(lock);
    if (!loaded) {
        try {
            loaded = std::make_unique<Typeface>(font_file());
        } catch (const truetype::FontError& e) {
            throw PdfError(std::string("the font DejaVu Sans Mono cannot be loaded: ") + e.what());
        }
    }
    return *loaded;
}

// The characters of UTF-8 text; nothing when the text is no UTF-8.
std::optional<std::u32string> characters(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > utf8.size()) return std::nullopt;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next >> 6) != 2) return std::nullopt;
            c = c << 6 | (next & 0x3f);
        }
        out += c;
        i += n;
    }
    return out;
}

// A PDF text string: UTF-16BE after a byte order mark, in hex.
std::string text_string(const std::u32string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    const auto unit = [&](unsigned u) {
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[u >> shift & 0xf];
    };
    for (const char32_t c : text) {
        if (c >= 0x10000) {
            unit(0xd800 + ((c - 0x10000) >> 10));
            unit(0xdc00 + ((c - 0x10000) & 0x3ff));
        } else {
            unit(c);
        }
    }
    return out + ">";
}

// Decimal numbers as PDF wants them: no exponent, no locale, no trailing zeros.
void put(std::string& out, double v, int decimals = 6) {
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    if (std::find(buf, end, '.') != end) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {
        out += '0';
        return;
    }
    out.append(buf, end);
}

void put(std::string& out, long v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The fixed objects; the pages follow them.
enum Object : long {
    kCatalog = 1,
    kPages,
    kFont,
    kCidFont,
    kDescriptor,
    kFontFile,
    kToUnicode,
    kCidToGid,
    kEncoding,
    kInfo,
    kFirstPage
};

// A reference to an object, as a dictionary names it.
std::string ref(long object) { return std::to_string(object) + " 0 R"; }

class Document {
public:
    Document(PdfPlugin::Write write, void* closure, const std::string& title)
        : write_(write), closure_(closure), face_(typeface()), title_(title) {
        if (!compressor_) throw std::bad_alloc();
        out_ = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    }

    void page(const Page& page, double scale) {
        content(page, scale);
        const long contents = next_++, object = next_++;
        pages_.push_back(object);
        stream(contents, "", content_);
        begin(object);
        out_ += "<< /Type /Page /Parent " + ref(kPages) + " /MediaBox [0 0 ";
        put(out_, kA4Width);
        out_ += ' ';
        put(out_, kA4Height);
        out_ += "] /Resources << /Font << /F1 " + ref(kFont) + " >> >> /Contents " + ref(contents) + " >>\nendobj\n";
        flush();
    }

    void finish() {
        begin(kCatalog);
        out_ += "<< /Type /Catalog /Pages " + ref(kPages) + " >>\nendobj\n";
        begin(kPages);
        out_ += "<< /Type /Pages /Count ";
        put(out_, static_cast<long>(pages_.size()));
        out_ += " /Kids [";
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            out_ += i % 10 == 0 ? "\n" : " ";
            out_ += ref(pages_[i]);
        }
        out_ += "\n] >>\nendobj\n";
        flush();
        font();
        begin(kInfo);
        out_ += "<< /Creator (BRIXO 95) /Producer (BRIXO 95)";
        if (const std::optional<std::u32string> title = characters(title_); title && !title->empty())
            out_ += " /Title " + text_string(*title);
        out_ += " >>\nendobj\n";
        const std::size_t xref = written_ + out_.size();
        out_ += "xref\n0 ";
        put(out_, next_);
        out_ += "\n0000000000 65535 f \n";
        for (long i = 1; i < next_; ++i) {
            char entry[24];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[static_cast<std::size_t>(i)]);
            out_ += entry;
        }
        out_ += "trailer\n<< /Size ";
        put(out_, next_);
        out_ += " /Root " + ref(kCatalog) + " /Info " + ref(kInfo) + " >>\nstartxref\n";
        put(out_, static_cast<long>(xref));
        out_ += "\n%%EOF\n";
        flush();
    }

private:
    // The page's text and underlines as content stream operators, in a space whose y runs
    // down the page from its top edge.
    void content(const Page& page, double scale) {
        std::string& c = content_;
        c.clear();
        c += "1 0 0 -1 0 ";
        put(c, kA4Height);
        c += " cm\n";
        const double line = kLinePoints * scale;
        const auto baseline = [&](int l) { return kMargin + line * (l + 0.5) + face_.centre * line; };
        const std::vector<Run>& runs = page.runs;
        bool text = false;
        // The text matrix: its scale (points per em across), where its origin stands (x
        // in points as the viewer has it) and on which line. A new pitch sets it afresh;
        // otherwise the text moves by whole lines down and em across, so that lines a
        // whole number of lines apart stand exactly that far apart.
        double em = -1, origin = 0;
        int at = 0;
        for (std::size_t first = 0; first < runs.size();) {
            std::size_t past = first + 1;
            bool one_pitch = true;
            for (; past < runs.size() && runs[past].line == runs[first].line; ++past)
                one_pitch = one_pitch && runs[past].cpi == runs[first].cpi;
            order_.resize(past - first);
            for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = first + i;
            if (!one_pitch)
                std::stable_sort(order_.begin(), order_.end(),
                                 [&](std::size_t a, std::size_t b) { return runs[a].cpi < runs[b].cpi; });
            const int this_line = runs[first].line;
            // A line's characters of one pitch go in one array, blanks as gaps.
            for (std::size_t k = 0; k < order_.size();) {
                const double pitch = runs[order_[k]].cpi;
                const double step = kPointsPerInch / pitch * scale;
                const double start = runs[order_[k]].x;
                const std::size_t mark = c.size();
                const double was_em = em, was_origin = origin;
                const int was_at = at;
                if (!text) c += "BT\n/F1 1 Tf\n";
                const double x = kMargin + start * kPointsPerInch * scale, scale_x = step / face_.advance;
                if (std::round(scale_x * 1e6) / 1e6 == em) {
                    const double across = std::round((x - origin) / em * 1e6) / 1e6;
                    put(c, across, 6);
                    c += ' ';
                    put(c, static_cast<long>(at - this_line));
                    c += " Td\n[";
                    origin += across * em;
                } else {
                    put(c, scale_x, 6);
                    c += " 0 0 ";
                    put(c, -line, 6);
                    c += ' ';
                    put(c, x);
                    c += ' ';
                    put(c, baseline(this_line));
                    c += " Tm\n[";
                    em = std::round(scale_x * 1e6) / 1e6;
                    origin = std::round(x * 1e6) / 1e6;
                }
                at = this_line;
                long pen = 0;  // the cell the next glyph of the array lands in
                bool open = false, any = false;
                for (; k < order_.size() && runs[order_[k]].cpi == pitch; ++k) {
                    const Run& r = runs[order_[k]];
                    const std::string_view t = page.text_of(r);
                    const long first_cell = std::lround((r.x - start) * pitch);
                    for (std::size_t i = 0; i < t.size(); ++i) {
                        const auto b = static_cast<unsigned char>(t[i]);
                        if (b == ' ' || b == 0xff) continue;
                        const long cell = first_cell + static_cast<long>(i);
                        if (cell != pen) {
                            if (open) c += ')';
                            open = false;
                            put(c, (pen - cell) * static_cast<long>(face_.width));
                        }
                        if (!open) c += '(';
                        open = true;
                        if (b == '(' || b == ')' || b == '\\') c += '\\';
                        c += static_cast<char>(b);
                        used_[b] = true;
                        pen = cell + 1;
                        any = true;
                    }
                }
                if (!any) {
                    c.resize(mark);
                    em = was_em;
                    origin = was_origin;
                    at = was_at;
                    continue;
                }
                if (open) c += ')';
                c += "]TJ\n";
                text = true;
            }
            first = past;
        }
        if (text) c += "ET\n";
        const double points = kPointsPerInch * scale;
        for (const Underline& u : page.underlines) {
            put(c, kMargin + u.x * points);
            c += ' ';
            put(c, baseline(u.line) + kUnderlineDepth * line);
            c += ' ';
            put(c, (u.end - u.x) * points);
            c += ' ';
            put(c, kUnderlineThickness * line);
            c += " re\n";
        }
        if (!page.underlines.empty()) c += "f\n";
    }

    // The font with just the characters the pages used.
    void font() {
        const double em = face_.font.units_per_em();
        const auto units = [&](int v) { return static_cast<long>(v * 1000 / em); };
        std::vector<unsigned> glyphs;
        std::string cid_to_gid(512, '\0');
        std::string to_unicode;
        std::uint32_t hash = 2166136261u;
        std::vector<std::string> pairs;
        for (int b = 0; b < 256; ++b) {
            if (!used_[static_cast<std::size_t>(b)]) continue;
            const unsigned g = face_.glyph[static_cast<std::size_t>(b)];
            glyphs.push_back(g);
            cid_to_gid[2 * static_cast<std::size_t>(b)] = static_cast<char>(g >> 8);
            cid_to_gid[2 * static_cast<std::size_t>(b) + 1] = static_cast<char>(g & 0xff);
            hash = (hash ^ static_cast<std::uint32_t>(b)) * 16777619u;
            char entry[24];
            std::snprintf(entry, sizeof entry, "<%02X> <%04X>\n", static_cast<unsigned>(b),
                          static_cast<unsigned>(cp437::to_unicode(static_cast<unsigned char>(b))));
            pairs.emplace_back(entry);
        }
        // At most 100 mappings a block.
        for (std::size_t i = 0; i < pairs.size(); i += 100) {
            const std::size_t n = std::min<std::size_t>(100, pairs.size() - i);
            to_unicode += std::to_string(n) + " beginbfchar\n";
            for (std::size_t k = i; k < i + n; ++k) to_unicode += pairs[k];
            to_unicode += "endbfchar\n";
        }
        // A subset's name starts with six capitals of its own.
        std::string name(6, 'A');
        for (char& ch : name) {
            ch = static_cast<char>('A' + hash % 26);
            hash /= 26;
        }
        name += "+DejaVuSansMono";
        const truetype::Box box = face_.font.font_box();

        begin(kFont);
        out_ += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                " /Encoding " + ref(kEncoding) + " /DescendantFonts [" + ref(kCidFont) + "] /ToUnicode " + ref(kToUnicode) +
                " >>\nendobj\n";
        begin(kCidFont);
        out_ += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                ref(kDescriptor) + " /DW " + std::to_string(face_.width) + " /CIDToGIDMap " + ref(kCidToGid) +
                " >>\nendobj\n";
        begin(kDescriptor);
        out_ += "<< /Type /FontDescriptor /FontName /" + name + " /FontFamily (DejaVu Sans Mono) /Flags 4 /FontBBox [";
        for (const int v : {box.x_min, box.y_min, box.x_max, box.y_max}) {
            out_ += ' ';
            put(out_, units(v));
        }
        out_ += " ] /ItalicAngle 0 /Ascent ";
        put(out_, units(face_.font.ascender()));
        out_ += " /Descent ";
        put(out_, units(face_.font.descender()));
        out_ += " /CapHeight ";
        put(out_, units(box.y_max));
        out_ += " /StemV 80 /StemH 80 /FontFile2 " + ref(kFontFile) + " >>\nendobj\n";
        const std::string file = face_.font.subset(glyphs);
        stream(kFontFile, "/Length1 " + std::to_string(file.size()) + " ", file);
        stream(kToUnicode, "",
               "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
               "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
               "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n" +
                   to_unicode + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
        stream(kCidToGid, "", cid_to_gid);
        // The printer's bytes are the character codes, and each code is its own character.
        stream(kEncoding, "/Type /CMap /CMapName /BRIXO95-CP437 /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> ",
               "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
               "/CMapName /BRIXO95-CP437 def\n/CMapType 1 def\n"
               "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
               "1 begincidrange\n<00> <FF> 0\nendcidrange\n"
               "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
        flush();
    }

    void begin(long object) {
        if (offsets_.size() <= static_cast<std::size_t>(object)) offsets_.resize(static_cast<std::size_t>(object) + 1);
        offsets_[static_cast<std::size_t>(object)] = written_ + out_.size();
        put(out_, object);
        out_ += " 0 obj\n";
    }

    // A stream object, deflated; `keys` are more entries of its dictionary.
    void stream(long object, const std::string& keys, const std::string& data) {
        deflated_.resize(libdeflate_zlib_compress_bound(compressor_.get(), data.size()));
        const std::size_t size =
            libdeflate_zlib_compress(compressor_.get(), data.data(), data.size(), deflated_.data(), deflated_.size());
        if (size == 0) throw PdfError("the PDF's pages could not be compressed");
        begin(object);
        out_ += "<< " + keys + "/Filter /FlateDecode /Length ";
        put(out_, static_cast<long>(size));
        out_ += " >>\nstream\n";
        out_.append(deflated_.data(), size);
        out_ += "\nendstream\nendobj\n";
    }

    void flush() {
        if (out_.empty()) return;
        if (failed_ || !write_(closure_, reinterpret_cast<const unsigned char*>(out_.data()), out_.size())) {
            failed_ = true;
            throw PdfError("the PDF could not be written (disk full?)");
        }
        written_ += out_.size();
        out_.clear();
    }

    PdfPlugin::Write write_;
    void* closure_;
    const Typeface& face_;
    std::string title_;
    std::string out_, content_, deflated_;
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    // The fastest level: pages of text shrink about as well at it as at the highest.
    std::unique_ptr<libdeflate_compressor, Free> compressor_{libdeflate_alloc_compressor(1)};
    std::size_t written_ = 0;
    bool failed_ = false;
    std::vector<std::size_t> offsets_;
    std::vector<long> pages_;
    long next_ = kFirstPage;
    std::array<bool, 256> used_{};
    std::vector<std::size_t> order_;
};

// The plugin's entry points: nothing thrown crosses into the program.
template <typename F>
bool guarded(std::string* error, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = "unknown failure";
    }
    return false;
}

void* open_document(PdfPlugin::Write write, void* closure, const char* title, std::string* error) {
    Document* doc = nullptr;
    guarded(error, [&] { doc = new Document(write, closure, title); });
    return doc;
}

bool draw_page(void* doc, const Page* page, double scale, std::string* error) {
    return guarded(error, [&] { static_cast<Document*>(doc)->page(*page, scale); });
}

bool finish_document(void* doc, std::string* error) {
    return guarded(error, [&] { static_cast<Document*>(doc)->finish(); });
}

void close_document(void* doc) { delete static_cast<Document*>(doc); }

constexpr PdfPlugin kTable{open_document, draw_page, finish_document, close_document};

}  // namespace

}  // namespace vprinter

extern "C" __attribute__((visibility("default"))) const void* brixo95_plugin_pdf(int abi) {
    return abi == vprinter::kPdfPluginAbi ? &vprinter::kTable : nullptr;
}
