/*
 * Passes pages to the PDF plugin's function table and turns its failures into PdfError. The
 * constructor loads the plugin and opens a document, page() adds to it and finish() writes its
 * end. Destruction only closes it, so without finish() the PDF stays incomplete.
 */
#include "printer/pdf_writer.h"

#include <algorithm>

#include "plugin/plugin.h"
#include "printer/pdf_plugin.h"

namespace vprinter {

namespace {

constexpr double kPointsPerInch = 72;

const PdfPlugin& pdf_plugin() {
    try {
        return *static_cast<const PdfPlugin*>(plugin::entry("pdf", kPdfPluginAbi));
    } catch (const plugin::LoadError& e) {
        throw PdfError(std::string("PDF output is not available: ") + e.what());
    }
}

}  // namespace

struct PdfWriter::Cairo {
    const PdfPlugin* plugin = nullptr;
    void* document = nullptr;
    Output out;

    static bool write(void* closure, const unsigned char* data, std::size_t size) {
        return static_cast<Cairo*>(closure)->out(data, size);
    }
    // Null when loading or opening failed; plugin may then be null too.
    ~Cairo() {
        if (document != nullptr) plugin->close(document);
    }
};

PdfWriter::PdfWriter(Output out, int form_lines, const std::string& title)
    : c_(std::make_unique<Cairo>()), form_lines_(std::clamp(form_lines, 1, kMaxFormLines)) {
    c_->plugin = &pdf_plugin();
    // Must be in place before open, from which on the plugin may call write.
    c_->out = std::move(out);
    std::string error;
    c_->document = c_->plugin->open(&Cairo::write, c_.get(), title.c_str(), &error);
    if (c_->document == nullptr) throw PdfError(error);
}

PdfWriter::~PdfWriter() = default;

double page_scale(double width, int form_lines) {
    // A width of 10 inches is 720 points: 559.2756 / 720 gives about 0.777, unless the form's
    // height needs less. The floor of 1 point avoids dividing by zero at width 0.
    return std::min({1.0, (kA4Width - 2 * kMargin) / std::max(width * kPointsPerInch, 1.0),
                     (kA4Height - 2 * kMargin) / (std::clamp(form_lines, 1, kMaxFormLines) * kPointsPerInch / kLinesPerInch)});
}

void check_font() {
    // Opening a document already loads the font; its bytes are dropped.
    PdfWriter probe([](const unsigned char*, std::size_t) { return true; }, kDefaultFormLines, "");
}

void PdfWriter::page(const Page& page) {
    // One scale for the whole page, so that its widest line and a full form fit: pitch and
    // line spacing keep their proportions, nothing is cut off or wrapped.
    std::string error;
    if (!c_->plugin->page(c_->document, &page, page_scale(page.width, form_lines_), &error)) throw PdfError(error);
    ++pages_;
}

void PdfWriter::finish() {
    std::string error;
    if (!c_->plugin->finish(c_->document, &error)) throw PdfError(error);
}

}  // namespace vprinter
