// A staff list sent as a form's file, with the page's settings: POST /api/v1/calc with
// multipart/form-data answers calc's rows, POST /api/v1/sheets every row's result sheet as
// `brixo95 sheets` prints them. Both read the list with calc's own reader.
#include <sstream>

#include "records/calc_pipeline.h"
#include "records/failure.h"
#include "records/sheet_rows.h"
#include "web/answers.h"
#include "web/form_data.h"
#include "web/limits.h"
#include "web/post_request.h"
#include "web/request_head.h"
#include "web/settings_body.h"

namespace web {

namespace {

// The list and the settings of the body: a form's parts `csv` and `settings` (a JSON
// object, optional), or a text/csv body alone with the server's settings.
struct StaffBody {
    std::optional<Answer> refusal;
    std::string_view csv;
    brixo95::Settings settings;
};
StaffBody staff_body(std::string_view content_type, std::string_view body, const brixo95::Settings& server,
                     NumberReading strings) {
    StaffBody out{std::nullopt, body, server};
    if (!is_media(content_type, "multipart/form-data")) return out;
    const FormData form = form_data(content_type, body);
    if (!form.error.english.empty()) {
        out.refusal = error_answer(400, form.error);
        return out;
    }
    const FormPart* csv = form.find("csv");
    if (!csv) {
        out.refusal = error_answer(400, records::message("csv: the form has no part csv (the staff list)"), "csv");
        return out;
    }
    out.csv = csv->body;
    if (const FormPart* settings = form.find("settings")) {
        const nlohmann::json j = nlohmann::json::parse(settings->body, nullptr, false);
        if (j.is_discarded()) {
            out.refusal = error_answer(400, records::message("settings: malformed JSON"), "settings");
            return out;
        }
        RequestSettings asked = settings_of(j, server, strings);
        if ((out.refusal = std::move(asked.refusal))) return out;
        out.settings = asked.settings;
    }
    return out;
}

records::CaseListOptions list_options(const PostRequest& post) {
    records::CaseListOptions list;
    list.excel = post.excel;
    return list;
}

struct TooManySheets {};

}  // namespace

Answer staff_calc(std::string_view content_type, std::string_view body, const PostRequest& post,
                  const brixo95::Settings& server, NumberReading strings) {
    const StaffBody staff = staff_body(content_type, body, server, strings);
    if (staff.refusal) return *staff.refusal;
    records::CalcOptions o;
    o.format = post.format.value_or("csv");
    o.euro = post.euro;
    o.list = list_options(post);
    o.german_values = strings == NumberReading::german;
    // The German spreadsheet's rows give their reasons in German, in JSON Lines too.
    o.german_errors = post.excel;
    o.most_row_bytes = SIZE_MAX;  // a row is as long as the body may be
    std::istringstream in{std::string(staff.csv)};
    std::ostringstream out, quiet;
    try {
        records::calculate(in, records::CalcStreams{out, quiet}, o, staff.settings);
    } catch (const records::Failure& e) {
        return error_answer(400, e.words);
    }
    const bool jsonl = o.format == "jsonl";
    return {200, jsonl ? "application/jsonl; charset=utf-8" : post.excel ? "text/csv; charset=windows-1252" : "text/csv; charset=utf-8",
            std::move(out).str(), {}};
}

Answer staff_sheets(std::string_view content_type, std::string_view body, const PostRequest& post,
                    const brixo95::Settings& server, NumberReading strings) {
    const StaffBody staff = staff_body(content_type, body, server, strings);
    if (staff.refusal) return *staff.refusal;
    records::SheetRowsOptions o;
    o.list = list_options(post);
    if (strings == NumberReading::german) o.list.decimal_comma = true;
    std::istringstream in{std::string(staff.csv)};
    std::ostringstream quiet;
    std::string bytes;
    records::SheetRows done;
    std::uint64_t sheets = 0;
    try {
        done = records::sheet_rows(in, quiet, o, staff.settings, [&](const std::vector<std::string>& lines) {
            if (++sheets > kMostPdfPages) throw TooManySheets{};
            for (const std::string& line : lines) {
                bytes += line;
                bytes += "\r\n";
            }
        });
    } catch (const records::Failure& e) {
        return error_answer(400, e.words);
    } catch (const TooManySheets&) {
        return error_answer(400, records::message("a staff list gives at most {1} sheets at once", {std::to_string(kMostPdfPages)}));
    }
    if (done.sheets == 0)
        return error_answer(400, done.refused.count ? records::message("no row gave a sheet: {1}", {done.refused.summary()})
                                                    : records::message("no row gave a sheet: the list has no row"));
    Answer a = printed_pdf(bytes, "Lohnzettel");
    a.headers.emplace_back("X-Refused-Rows", std::to_string(done.refused.count));
    return a;
}

}  // namespace web
