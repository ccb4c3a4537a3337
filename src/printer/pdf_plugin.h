#pragma once
// The entry table of the PDF plugin (pdf.so, fontconfig and libdeflate inside): what PdfWriter
// calls. The plugin is built with the program from the same headers; kPdfPluginAbi tells
// a plugin of another build.
#include <cstddef>
#include <string>

#include "printer/virtual_printer.h"

namespace vprinter {

constexpr int kPdfPluginAbi = 1;

struct PdfPlugin {
    // Receives the PDF's bytes; false when they could not be written.
    using Write = bool (*)(void* closure, const unsigned char* data, std::size_t size);
    // A new document, or nullptr with the reason in `error`.
    void* (*open)(Write write, void* closure, const char* title, std::string* error);
    // Draws a page at `scale` (see page_scale); false with the reason in `error`.
    bool (*page)(void* document, const Page* page, double scale, std::string* error);
    // Writes the end of the document; false with the reason in `error`.
    bool (*finish)(void* document, std::string* error);
    void (*close)(void* document);
};

}  // namespace vprinter
