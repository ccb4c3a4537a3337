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

std::string filled(std::string_view body) {
    std::string out(body);
    for (const SharedText& t : kSharedTexts)
        for (std::size_t at = out.find(t.mark); at != std::string::npos; at = out.find(t.mark, at + t.text.size()))
            out.replace(at, t.mark.size(), t.text);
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
