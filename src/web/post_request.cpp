/*
 * Decides from the query, path, media type and declared length alone how a POST body is to be
 * read, or why it is refused. The checks run in a fixed order and the first failure returns, so a
 * request with both a bad flag and a wrong media type hears of the flag. Fields after the failed
 * check keep their defaults, which is why a caller must look at the refusal before anything else.
 * The size refusal is shared with the server, which gives the same answer when a limit is passed
 * during reading.
 */
#include "web/post_request.h"

#include "web/limits.h"
#include "web/request_head.h"

namespace web {

PostRequest post_request(const Query& query, std::string_view path, std::string_view type,
                         std::optional<std::uint64_t> content_length) {
    PostRequest r;
    const std::optional<bool> euro = flag_value(query_value(query, "euro"));
    if (!euro) {
        r.refusal = flag_refusal("euro");
        return r;
    }
    r.euro = *euro;
    const std::optional<bool> explain = flag_value(query_value(query, "explain"));
    if (!explain) {
        r.refusal = flag_refusal("explain");
        return r;
    }
    r.explain = *explain;
    r.format = query_value(query, "format");
    // Only calc and the sheet's figures take it; the other paths answer as they always did.
    if (path == "/api/v1/calc" || (path == "/api/v1/sheet" && r.format == "json")) {
        const std::optional<bool> employer = flag_value(query_value(query, "employer"));
        if (!employer) {
            r.refusal = flag_refusal("employer");
            return r;
        }
        r.employer = *employer;
    }
    const std::optional<std::string>& format = r.format;
    if (path == "/api/v1/sheet" && format && *format != "pdf" && *format != "json") {
        r.refusal = error_answer(400, records::message("format: {1} is not one of {2}", {*format, "pdf, json"}), "format");
        return r;
    }
    const bool sheets = path == "/api/v1/sheets";
    const bool form = is_media(type, "multipart/form-data");
    // A CSV body is streamed only for calc; the same type sent to the sheets path is a staff list,
    // so csv and staff are never both true.
    r.csv = path == "/api/v1/calc" && is_media(type, "text/csv");
    r.staff = (path == "/api/v1/calc" && form) || (sheets && (form || is_media(type, "text/csv")));
    const bool csv = r.csv || r.staff;
    // JSON is refused for the sheets path too: without a list there, the media type no longer
    // matters.
    if (!csv && (sheets || !is_media(type, "application/json"))) {
        r.refusal = error_answer(415, records::message(path == "/api/v1/calc" ? "the body must be application/json, text/csv or multipart/form-data"
                                                       : sheets               ? "the body must be text/csv or multipart/form-data"
                                                                              : "the body must be application/json"));
        return r;
    }
    const std::optional<bool> excel = flag_value(query_value(query, "excel"));
    if (r.staff && !excel) {
        r.refusal = flag_refusal("excel");
        return r;
    }
    // The order matters: excel may hold no value when staff is false, since a bad flag is refused
    // only for staff lists, and && then keeps it from being dereferenced.
    r.excel = r.staff && *excel;
    // For format=jsonl, calc passes because the last condition is false, while sheets is refused,
    // as it takes only pdf.
    if (r.staff && format && *format != (sheets ? "pdf" : "csv") && (sheets || *format != "jsonl")) {
        r.refusal = error_answer(400, sheets ? records::message("format: {1} is not {2}", {*format, "pdf"})
                                             : records::message("format: {1} is not one of {2}", {*format, "csv, jsonl"}),
                                 "format");
        return r;
    }
    const std::uint64_t limit = csv ? kCsvBodyLimit : kJsonBodyLimit;
    // A length equal to the limit passes. A chunked body declares none, so its limit can only be
    // enforced while it is read.
    if (content_length && *content_length > limit) r.refusal = too_large(csv);
    return r;
}

Answer too_large(bool csv) {
    const std::uint64_t limit = csv ? kCsvBodyLimit : kJsonBodyLimit;
    // The shift by 20 divides by 1048576 and drops any remainder: 3145728 bytes read as 3 MiB.
    return error_answer(413, records::message(csv ? "a CSV body may have at most {1} MiB ({2} bytes)"
                                                  : "a JSON body may have at most {1} MiB ({2} bytes)",
                                              {std::to_string(limit >> 20), std::to_string(limit)}));
}

}  // namespace web
