// The PDF plugin: the pages of the virtual printer drawn on A4 pages with cairo, in DejaVu
// Sans Mono found through fontconfig (embedded as a subset with its Unicode map, so the
// text can be searched and copied). Loaded by PdfWriter; nothing else links cairo.
#include "printer/pdf_plugin.h"
#include "printer/pdf_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "platform/cp437.h"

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

// The font through fontconfig, never a stand-in: fontconfig offers the nearest font it
// has, and another font would have other glyphs and widths.
cairo_font_face_t* load_font() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
    if (pattern == nullptr) throw PdfError("fontconfig does not answer");
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr || !has_family(match, kFamily)) {
        if (match != nullptr) FcPatternDestroy(match);
        throw PdfError("the font DejaVu Sans Mono is missing (Debian package fonts-dejavu-core)");
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        throw PdfError("the font DejaVu Sans Mono cannot be loaded");
    }
    return face;
}

bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// Where the glyphs of a line go when its blanks are left out. A PDF viewer advances by the
// font's width rounded to 1/1000 em, cairo by the exact one, and cairo puts the difference
// right only where it moves the pen between glyphs. So the pages look and read as when
// every cell was drawn, each glyph is placed where a viewer put it then: `place` follows
// what cairo writes (a gap as a shift in 1/1000 em, or a new pen position after a jump of
// more than 10 em since the last flush of its glyph buffer, a change of font subset or
// 200 glyphs) and aims every glyph at that place.
class Pen {
public:
    Pen(double start, double step, double advance_em)
        : start_(start), advance_(step), width_(step * (std::round(advance_em * 1000) / 1000) / advance_em),
          jump_(10 * step / advance_em) {}

    // The x of the glyph in cell `cell` of the line (0 = where `start` is).
    double place(double cell, bool latin) {
        const double target = start_ + cell * width_;
        if (!fresh_ && latin != latin_) flush();
        latin_ = latin;
        double x = cairo_end_ + (target - viewer_end_);
        if (fresh_ || std::abs(x - buffer_) > jump_) {
            x = target;  // a new pen position: cairo and viewer agree again
            buffer_ = x;
            count_ = 0;
            fresh_ = false;
        }
        cairo_end_ = x + advance_;
        viewer_end_ = target + width_;
        buffer_ += advance_;
        if (++count_ == kBuffer) flush();
        return x;
    }

private:
    static constexpr int kBuffer = 200;
    void flush() {
        buffer_ = cairo_end_;
        count_ = 0;
    }
    double start_, advance_, width_, jump_;
    bool fresh_ = true, latin_ = true;
    double cairo_end_ = 0, viewer_end_ = 0, buffer_ = 0;
    int count_ = 0;
};

// Whether cairo puts the character in its Latin subset: WinAnsi has it.
bool win_ansi(char32_t u) {
    static constexpr char32_t kExtra[] = {0x152,  0x153,  0x160,  0x161,  0x178,  0x17D,  0x17E,
                                          0x192,  0x2C6,  0x2DC,  0x2013, 0x2014, 0x2018, 0x2019,
                                          0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022,
                                          0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};
    return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff) || std::find(std::begin(kExtra), std::end(kExtra), u) != std::end(kExtra);
}

struct Document {
    PdfPlugin::Write write_out = nullptr;
    void* closure = nullptr;
    bool write_failed = false;
    bool discard = false;  // given up: the rest of the document is not wanted
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    cairo_font_face_t* face = nullptr;
    std::array<unsigned long, 256> glyph{};  // CP437 byte -> glyph index
    std::array<bool, 256> latin{};
    double advance = 0;                      // em of a character's width
    double centre = 0;                       // em from the baseline up to a line's middle
    std::vector<cairo_glyph_t> glyphs;
    std::vector<std::size_t> order;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<Document*>(closure);
        if (self->discard) return CAIRO_STATUS_WRITE_ERROR;
        if (!self->write_out(self->closure, data, length)) {
            self->write_failed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    ~Document() {
        discard = true;
        if (cr != nullptr) cairo_destroy(cr);
        if (surface != nullptr) cairo_surface_destroy(surface);
        if (face != nullptr) cairo_font_face_destroy(face);
    }

    void check() {
        const cairo_status_t s = cairo_surface_status(surface);
        if (write_failed) throw PdfError("the PDF could not be written (disk full?)");
        if (s != CAIRO_STATUS_SUCCESS) throw PdfError(std::string("cairo: ") + cairo_status_to_string(s));
        const cairo_status_t c = cairo_status(cr);
        if (c != CAIRO_STATUS_SUCCESS) throw PdfError(std::string("cairo: ") + cairo_status_to_string(c));
    }

    // Glyph indices of the 224 printable CP437 characters, the character width and the
    // height of a line's middle, read from the font itself.
    void measure() {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, 1);
        cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
        for (int b = 0x20; b <= 0xff; ++b) {
            const std::string utf8 = cp437::encode_utf8(cp437::to_unicode(static_cast<unsigned char>(b)));
            cairo_glyph_t* gl = nullptr;
            int count = 0;
            if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &gl,
                                                 &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS ||
                count != 1 || (gl[0].index == 0 && b != ' ' && b != 0xff)) {
                cairo_glyph_free(gl);
                throw PdfError("the font DejaVu Sans Mono lacks characters of code page 437");
            }
            glyph[static_cast<std::size_t>(b)] = gl[0].index;
            latin[static_cast<std::size_t>(b)] = win_ansi(cp437::to_unicode(static_cast<unsigned char>(b)));
            cairo_glyph_free(gl);
        }
        cairo_text_extents_t e;
        cairo_glyph_t m{glyph['M'], 0, 0};
        cairo_scaled_font_glyph_extents(font, &m, 1, &e);
        advance = e.x_advance;
        // The box drawing line runs through the middle of the line: ruled tables join up.
        cairo_glyph_t bar{glyph[0xb3], 0, 0};
        cairo_scaled_font_glyph_extents(font, &bar, 1, &e);
        centre = -(e.y_bearing + e.height / 2);
        if (advance <= 0) throw PdfError("the font DejaVu Sans Mono has no character width");
    }
};

void draw(Document& d, const Page& page, double scale) {
    cairo_t* cr = d.cr;
    const double line = kLinePoints * scale;
    const auto baseline = [&](int l) { return kMargin + line * (l + 0.5) + d.centre * line; };
    double cpi = 0;
    cairo_matrix_t m;
    std::vector<cairo_glyph_t>& glyphs = d.glyphs;
    std::vector<std::size_t>& order = d.order;
    const std::vector<Run>& runs = page.runs;
    // A line's characters of one pitch go to cairo in one call, blanks left out: each call
    // and each glyph costs, in the drawing and in the size of the page.
    for (std::size_t first = 0; first < runs.size();) {
        std::size_t past = first + 1;
        bool one_pitch = true;
        for (; past < runs.size() && runs[past].line == runs[first].line; ++past)
            one_pitch = one_pitch && runs[past].cpi == runs[first].cpi;
        order.resize(past - first);
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = first + i;
        if (!one_pitch)
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return runs[a].cpi < runs[b].cpi; });
        const double y = baseline(runs[first].line);
        for (std::size_t k = 0; k < order.size();) {
            const double pitch = runs[order[k]].cpi;
            const double step = kPointsPerInch / pitch * scale;
            glyphs.clear();
            const double start = runs[order[k]].x;
            Pen pen(kMargin + start * kPointsPerInch * scale, step, d.advance);
            for (; k < order.size() && runs[order[k]].cpi == pitch; ++k) {
                const Run& r = runs[order[k]];
                const std::string_view text = page.text_of(r);
                const double first = std::round((r.x - start) * pitch);
                for (std::size_t i = 0; i < text.size(); ++i) {
                    const auto b = static_cast<unsigned char>(text[i]);
                    if (b == ' ' || b == 0xff) continue;
                    const double x = pen.place(first + static_cast<double>(i), d.latin[b]);
                    glyphs.push_back({d.glyph[b], x, y});
                }
            }
            if (glyphs.empty()) continue;
            if (pitch != cpi) {
                cpi = pitch;
                cairo_matrix_init_scale(&m, step / d.advance, line);
                cairo_set_font_matrix(cr, &m);
            }
            cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        }
        first = past;
    }
    const double points = kPointsPerInch * scale;
    for (const Underline& u : page.underlines)
        cairo_rectangle(cr, kMargin + u.x * points, baseline(u.line) + kUnderlineDepth * line, (u.end - u.x) * points,
                        kUnderlineThickness * line);
    if (!page.underlines.empty()) cairo_fill(cr);
    cairo_show_page(cr);
    d.check();
}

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
    guarded(error, [&] {
        auto c = std::make_unique<Document>();
        c->write_out = write;
        c->closure = closure;
        c->face = load_font();
        c->surface = cairo_pdf_surface_create_for_stream(&Document::write, c.get(), kA4Width, kA4Height);
        c->cr = cairo_create(c->surface);
        c->check();
        cairo_pdf_surface_set_metadata(c->surface, CAIRO_PDF_METADATA_CREATOR, "BRIXO 95");
        const std::string t = title;
        if (!t.empty() && valid_utf8(t)) cairo_pdf_surface_set_metadata(c->surface, CAIRO_PDF_METADATA_TITLE, title);
        c->measure();
        cairo_set_source_rgb(c->cr, 0, 0, 0);
        doc = c.release();
    });
    return doc;
}

bool draw_page(void* doc, const Page* page, double scale, std::string* error) {
    return guarded(error, [&] { draw(*static_cast<Document*>(doc), *page, scale); });
}

bool finish_document(void* doc, std::string* error) {
    return guarded(error, [&] {
        auto* c = static_cast<Document*>(doc);
        cairo_surface_finish(c->surface);
        c->check();
    });
}

void close_document(void* doc) { delete static_cast<Document*>(doc); }

constexpr PdfPlugin kTable{open_document, draw_page, finish_document, close_document};

}  // namespace

}  // namespace vprinter

extern "C" __attribute__((visibility("default"))) const void* brixo95_plugin_pdf(int abi) {
    return abi == vprinter::kPdfPluginAbi ? &vprinter::kTable : nullptr;
}
