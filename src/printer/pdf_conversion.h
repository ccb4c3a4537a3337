#pragma once
// A print file (or a piece of it) through the virtual printer into a PDF file.
//
// The PDF is rendered into an unnamed temporary file in the target's folder and given its
// name only when it is complete: a failed, interrupted or killed conversion leaves no
// broken PDF and no temporary file behind. A file that is replaced keeps its permissions.
//
// For other parts of the program that need a PDF of printer bytes (result sheets, tables):
//   vprinter::render_pdf(bytes, form_lines, title, out)   printer bytes -> PDF bytes
// printer type 1/2 (ESC/P) or 3/4 (PCL) need no telling: the virtual printer reads both.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "printer/pdf_writer.h"
#include "printer/virtual_printer.h"

namespace vprinter {

struct ConversionOptions {
    int form_lines = kDefaultFormLines;
    // The bytes of the input to render: [begin, end), clipped to the file.
    std::uintmax_t begin = 0;
    std::uintmax_t end = std::numeric_limits<std::uintmax_t>::max();
    // Called after each piece of input read: pages done, bytes read, bytes in all (0 when
    // not known, as for a pipe).
    std::function<void(long pages, std::uintmax_t read, std::uintmax_t total)> progress;
    // Asked while converting; once it says true the conversion stops (Interrupted).
    std::function<bool()> stop;
    // The PDF's title; empty: the name of the PDF file without .pdf.
    std::string title;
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
        Interrupted,  // stopped through `stop`
    };
    ConversionError(Kind k, const std::string& what) : PdfError(what), kind(k) {}
    Kind kind;
};

// The input (read from where it is, a file from options.begin to options.end) rendered
// into a PDF written to `output_fd`. Throws ConversionError (PdfError for the font or the
// plugin).
ConversionResult render_pdf_to(int input_fd, const std::string& input_name, int output_fd,
                               const ConversionOptions& options);

// The file `input` to `output`, which is opened as every output of the command line is
// (printer/output_file.h): a file there is replaced when the PDF is whole, a device or
// FIFO written through. Throws ConversionError; leaves no file at `output` then (an older
// one stays as it was).
ConversionResult convert_to_pdf(const std::filesystem::path& input, const std::filesystem::path& output,
                                const ConversionOptions& options = {});
ConversionResult convert_to_pdf(int input_fd, const std::string& input_name, const std::filesystem::path& output,
                                const ConversionOptions& options = {});

// Any readable descriptor (standard input, a pipe) to PDF bytes handed to `out` as they
// are made (standard output): nothing is named or renamed. Throws ConversionError.
ConversionResult convert_stream_to_pdf(int input_fd, const std::string& input_name,
                                       const std::function<bool(const unsigned char*, std::size_t)>& out,
                                       const ConversionOptions& options = {});

// Printer bytes to the bytes of a PDF. Throws ConversionError (Empty when nothing on them
// would have been printed).
std::string render_pdf(std::string_view printer_bytes, int form_lines = kDefaultFormLines,
                       const std::string& title = "");

}  // namespace vprinter
