#include "web/assets.h"

#include <string>

#include "netpay/pension_note.h"

namespace web {

namespace {

// Words the page shares with the screens, filled in where the page marks them, so that
// the two cannot drift apart.
struct SharedText {
    std::string_view mark, text;
};
constexpr SharedText kSharedTexts[] = {
    {"<!--taxes-include-surcharge-->", netpay::kTaxesIncludeSurcharge},
};

void fill(std::string& out, const SharedText& t) {
    for (std::size_t at = out.find(t.mark); at != std::string::npos; at = out.find(t.mark, at + t.text.size()))
        out.replace(at, t.mark.size(), t.text);
}

// The page computes in the browser where the build made the core's module.
constexpr SharedText kModule{"<!--module-->",
                             "<script src=\"brixo95-wasm.js\" defer></script>\n<script src=\"brixo95.js\" defer></script>"};

std::string filled(std::string_view body) {
    std::string out(body);
    for (const SharedText& t : kSharedTexts) fill(out, t);
    if (embedded_asset("/brixo95.js")) fill(out, kModule);
    return out;
}

}  // namespace

const Asset* find_asset(std::string_view path) {
    const Asset* a = embedded_asset(path);
    if (!a || path != "/") return a;
    static const std::string body = filled(a->body);
    static const Asset page{a->path, a->type, body};
    return &page;
}

}  // namespace web
