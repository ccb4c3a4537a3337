// The virtual printer on arbitrary bytes: never a crash, every run inside its page and
// inside the line, and the same pages whether the bytes come at once or in two pieces
// (the first byte says where the cut is).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "printer/virtual_printer.h"

namespace {

// A page as comparable text: every run with its place and attributes.
std::string flat(const vprinter::Page& page) {
    std::string s;
    for (const auto& r : page.runs) {
        s += std::to_string(r.line) + ' ' + std::to_string(r.x) + ' ' + std::to_string(r.cpi) + ' ' +
             std::string(page.text_of(r)) + '\n';
    }
    for (const auto& u : page.underlines)
        s += "_" + std::to_string(u.line) + ' ' + std::to_string(u.x) + ' ' + std::to_string(u.end) + '\n';
    return s;
}

std::vector<std::string> print(std::string_view bytes, std::size_t cut, int form_lines) {
    std::vector<std::string> pages;
    vprinter::VirtualPrinter printer(
        [&](const vprinter::Page& page) {
            if (page.runs.empty() || page.lines < 1 || page.lines > form_lines) std::abort();
            for (const auto& r : page.runs) {
                if (r.length == 0 || r.offset + std::size_t{r.length} > page.text.size()) std::abort();
                if (r.line < 0 || r.line >= page.lines || r.x < 0 || r.cpi <= 0) std::abort();
                const double end = r.x + r.length / r.cpi;
                if (end > vprinter::kMaxLineInches + 1e-9 || end > page.width + 1e-9) std::abort();
            }
            for (std::size_t i = 1; i < page.runs.size(); ++i)
                if (page.runs[i].line < page.runs[i - 1].line) std::abort();
            for (const auto& u : page.underlines)
                if (u.line < 0 || u.line >= page.lines || u.x < 0 || u.end <= u.x || u.end > page.width + 1e-9)
                    std::abort();
            if (page.text.size() > vprinter::kMaxPageText) std::abort();
            pages.push_back(flat(page));
        },
        form_lines);
    printer.feed(bytes.substr(0, cut));
    printer.feed(bytes.substr(cut));
    printer.finish();
    if (printer.pages() != static_cast<long>(pages.size())) std::abort();
    return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int form_lines = 1 + data[0] % vprinter::kMaxFormLines;
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    if (print(bytes, cut, form_lines) != print(bytes, 0, form_lines)) std::abort();
    return 0;
}
