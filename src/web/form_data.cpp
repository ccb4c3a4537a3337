/*
 * Splits a multipart body at its boundary into named parts. The boundary comes from the
 * Content-Type and each name from the part's Content-Disposition line, both read by parameter().
 * Part bodies are views, so the request body must outlive the FormData. Callers should look at
 * error before parts: it stays empty only when the closing delimiter was reached.
 */
#include "web/form_data.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/rfc7230.hpp>

namespace web {

namespace {

std::string_view view(boost::beast::string_view s) { return {s.data(), s.size()}; }
boost::beast::string_view beast_view(std::string_view s) { return {s.data(), s.size()}; }

// A parameter of a header value such as `form-data; name="csv"; filename="a.csv"`, unquoted
// by Beast's reader of parameter lists.
std::optional<std::string> parameter(std::string_view value, std::string_view name) {
    // Beast's list starts at a semicolon, so the leading token such as form-data is cut off first.
    const std::size_t semicolon = value.find(';');
    if (semicolon == std::string_view::npos) return std::nullopt;
    for (const auto& p : boost::beast::http::param_list(beast_view(value.substr(semicolon))))
        if (boost::beast::iequals(p.first, beast_view(name))) {
            std::string v(view(p.second));
            // Applies only to a value that still has its quotes. The outer pair goes and a
            // backslash yields the character after it, so "a\"b" becomes a"b; a backslash right
            // before the closing quote stays.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                std::string unquoted;
                for (std::size_t k = 1; k + 1 < v.size(); ++k) {
                    if (v[k] == '\\' && k + 2 < v.size()) ++k;
                    unquoted += v[k];
                }
                v = unquoted;
            }
            return v;
        }
    return std::nullopt;
}

}  // namespace

// Of parts with the same name the first is returned. The pointer holds only as long as parts is
// unchanged.
const FormPart* FormData::find(std::string_view name) const {
    for (const FormPart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

FormData form_data(std::string_view content_type, std::string_view body) {
    FormData out;
    const std::optional<std::string> boundary = parameter(content_type, "boundary");
    // 70 characters is the longest boundary the MIME standard allows.
    if (!boundary || boundary->empty() || boundary->size() > 70) {
        out.error = records::message("a multipart/form-data body needs its boundary in the Content-Type");
        return out;
    }
    const std::string delimiter = "--" + *boundary;
    // The first delimiter may follow a preamble; each later one follows a line end.
    std::size_t at = body.starts_with(delimiter) ? 0 : body.find("\r\n" + delimiter);
    if (at == std::string_view::npos) {
        out.error = records::message("the multipart body has no part");
        return out;
    }
    // The search above may have stopped at the line end before the delimiter. Searching again from
    // there finds the delimiter itself either way, and at moves just past it.
    at = body.find(delimiter, at) + delimiter.size();
    // Each round starts with at just past a delimiter. Two dashes end the body, a line end opens a
    // part, and anything else, including the end of the data, leaves the loop for the error below.
    for (;;) {
        if (body.substr(at, 2) == "--") return out;  // the closing delimiter
        if (body.substr(at, 2) != "\r\n") break;
        at += 2;
        const std::size_t head_end = body.find("\r\n\r\n", at);
        if (head_end == std::string_view::npos) break;
        std::optional<std::string> name;
        for (std::size_t line = at; line < head_end;) {
            std::size_t end = body.find("\r\n", line);
            // The last header line ends where the blank line begins, so its end is head_end.
            if (end == std::string_view::npos || end > head_end) end = head_end;
            const std::string_view header = body.substr(line, end - line);
            const std::size_t colon = header.find(':');
            if (colon != std::string_view::npos && boost::beast::iequals(beast_view(header.substr(0, colon)), "Content-Disposition"))
                name = parameter(header.substr(colon + 1), "name");
            line = end + 2;
        }
        const std::size_t content = head_end + 4;
        // The line end before a delimiter belongs to the delimiter and is left out of the part's
        // body; a file's own final line end is kept.
        const std::size_t next = body.find("\r\n" + delimiter, content);
        if (next == std::string_view::npos) break;
        // Parts read before this one remain in the list, beside the error.
        if (!name) {
            out.error = records::message("a part of the multipart body has no name");
            return out;
        }
        out.parts.push_back({*name, body.substr(content, next - content)});
        at = next + 2 + delimiter.size();
    }
    // Every break lands here, and the parts of an incomplete body are dropped so that none is
    // used.
    out.parts.clear();
    out.error = records::message("the multipart body is cut short (no closing boundary)");
    return out;
}

}  // namespace web
