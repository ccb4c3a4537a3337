/*
 * Takes a request target apart and looks values up in the result. The query is split on the raw
 * text and each name and value is decoded afterwards, so an encoded & or = stays part of its value
 * instead of splitting it.
 */
#include "web/query.h"

namespace web {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string decoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 &&
                   hex_digit(s[i + 2]) >= 0) {
            // For %2B this is 2 * 16 + 11 = 43, a plus sign. The result is not scanned again, so
            // %2541 gives %41.
            out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The view points into the target, which must outlive it, and the path is not percent-decoded.
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

Query query_of(std::string_view target) {
    Query out;
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return out;
    std::string_view rest = target.substr(q + 1);
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        // Only the first = separates: a=b=c has the value b=c. Without one the value is empty,
        // which flag_value reads as false.
        const std::size_t eq = pair.find('=');
        std::string name = decoded(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : decoded(pair.substr(eq + 1));
        if (!query_value(out, name)) out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

std::optional<std::string> query_value(const Query& q, std::string_view name) {
    const auto* pair = first_named(q, name, &Query::value_type::first);
    return pair ? std::optional<std::string>(pair->second) : std::nullopt;
}

std::optional<bool> flag_value(const std::optional<std::string>& v) {
    if (!v || *v == "0" || v->empty()) return false;
    if (*v == "1") return true;
    return std::nullopt;
}

}  // namespace web
