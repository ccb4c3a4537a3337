#pragma once
// A print file (or a piece of it) through the virtual printer into a PDF file. The PDF is
// written to a temporary file beside the target and renamed at the end: an interrupted or
// failed conversion leaves no broken PDF behind.
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "printer/pdf_writer.h"
#include "printer/virtual_printer.h"

namespace vprinter {

struct ConversionOptions {
    int form_lines = kDefaultFormLines;
    // The bytes of the input to render: [begin, end), clipped to the file.
    std::uintmax_t begin = 0;
    std::uintmax_t end = std::numeric_limits<std::uintmax_t>::max();
    // false: an existing file of the target's name is never replaced (Exists is raised).
    bool replace = true;
    // Called after each piece of input read: pages done, bytes read, bytes in all.
    std::function<void(long pages, std::uintmax_t read, std::uintmax_t total)> progress;
    // Checked while converting; once it is non-zero the conversion stops (Interrupted).
    const volatile std::sig_atomic_t* cancel = nullptr;
};

struct ConversionResult {
    long pages = 0;
    std::uintmax_t bytes = 0;  // of the input read
    Skipped skipped;
};

struct ConversionError : PdfError {
    enum class Kind {
        Input,        // the input cannot be read
        Empty,        // nothing on it that would have been printed: no PDF written
        Output,       // the PDF cannot be written
        Exists,       // the target is there already and may not be replaced
        Interrupted,  // stopped through `cancel`
    };
    ConversionError(Kind k, const std::string& what) : PdfError(what), kind(k) {}
    Kind kind;
};

// Throws ConversionError (PdfError for the font) and leaves no file at `output` then.
ConversionResult convert_to_pdf(const std::filesystem::path& input, const std::filesystem::path& output,
                                const ConversionOptions& options = {});

}  // namespace vprinter
