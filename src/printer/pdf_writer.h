#pragma once
// Writes the pages of the virtual printer as A4 pages of a PDF (in the plugin pdf.so,
// loaded when the first PDF is made), in DejaVu Sans Mono (found through fontconfig,
// embedded as a subset with its Unicode map, so the text can be searched and copied).
// Each page is written out as soon as it is made.
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "printer/virtual_printer.h"

namespace vprinter {

// A failure of the PDF output (font missing, writing failed), in plain words.
struct PdfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A4 in PostScript points, and the margin kept free on every side.
constexpr double kA4Width = 595.2756, kA4Height = 841.8898, kMargin = 18;

// The one scale of a page whose widest line is `width` inches: a full form of
// `form_lines` lines and that line fit inside the margins; never above 1.
double page_scale(double width, int form_lines);

// Throws PdfError when the font cannot be had.
void check_font();

class PdfWriter {
public:
    // Receives the PDF's bytes; false when they could not be written.
    using Output = std::function<bool(const unsigned char* data, std::size_t size)>;

    // `form_lines` is the form length the pages were laid out for: every page is scaled
    // so that a full form fits A4's height. Throws PdfError when the font is missing or the
    // plugin cannot be loaded.
    PdfWriter(Output out, int form_lines, const std::string& title);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void page(const Page& page);
    // Writes the end of the document; throws PdfError when any write failed.
    void finish();

    long pages() const { return pages_; }

private:
    struct Cairo;
    std::unique_ptr<Cairo> c_;
    int form_lines_;
    long pages_ = 0;
};

}  // namespace vprinter
