#pragma once
// POST /api/v1/calc, /api/v1/sheet, /api/v1/pension and /api/v1/explain: the query and the body's header
// checked before a byte of the body is read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "web/api.h"
#include "web/query.h"

namespace web {

// What the request asks for, or the refusal: a flag or format the path does not take, a
// body of another type (415), a body declared longer than its limit (413).
struct PostRequest {
    std::optional<Answer> refusal;
    bool euro = false;
    bool explain = false;               // the sheet's: its proof's pages after it
    bool employer = false;              // calc: the employer's shares and total cost too
    std::optional<std::string> format;  // the sheet's: none or pdf for the PDF, json for its figures
    bool csv = false;                   // calc over a CSV body, streamed
    // A staff list read whole: calc over a form with the list and the page's settings
    // (multipart/form-data), or the sheets of a list (a form or text/csv).
    bool staff = false;
    bool excel = false;  // ?excel=1: the list read, and calc's CSV written, as German Excel has them
};
PostRequest post_request(const Query& query, std::string_view path, std::string_view content_type,
                         std::optional<std::uint64_t> content_length);

// 413 for a body past its limit (kCsvBodyLimit, kJsonBodyLimit).
Answer too_large(bool csv);

// The staff list's answers (staff_endpoint.cpp): calc's rows (format csv or jsonl) and the
// sheets' PDF.
Answer staff_calc(std::string_view content_type, std::string_view body, const PostRequest& post,
                  const brixo95::Settings& server, NumberReading strings);
Answer staff_sheets(std::string_view content_type, std::string_view body, const PostRequest& post,
                    const brixo95::Settings& server, NumberReading strings);

}  // namespace web
