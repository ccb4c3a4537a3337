/*
 * Turns JSON values, refusals and printer bytes into the Answer that goes back to the client.
 * Errors meet in error_answer, which writes the words in both languages and the field; for a
 * refused input, with_message then reads that body back and puts the refusal's own German words
 * in. Printer bytes that cannot be rendered end as such an error too, with status 500.
 */
#include "web/answers.h"

#include "printer/pdf_conversion.h"
#include "printer/pdf_writer.h"

namespace web {

std::string dump(const ojson& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

Answer json_answer(unsigned status, const ojson& j) {
    Answer a;
    a.status = status;
    a.body = dump(j) + "\n";
    return a;
}

std::string german(const brixo95::Refusal& r) { return brixo95::words(r, brixo95::Language::german); }

Answer printed_pdf(std::string_view bytes, const char* title) {
    Answer a;
    a.content_type = "application/pdf";
    a.headers.emplace_back("Content-Disposition", std::string("attachment; filename=\"") + title + ".pdf\"");
    try {
        a.body = vprinter::render_pdf(bytes, vprinter::kDefaultFormLines, title);
    } catch (const vprinter::PdfError& e) {
        return error_answer(500, records::message("no PDF: {1}", {e.what()}));
    }
    return a;
}

Answer with_message(Answer a, const brixo95::Refusal& r) {
    // The body must be JSON, or parse throws. The key message keeps its place, and the answer
    // returned is a new one with the old status.
    ojson j = ojson::parse(a.body);
    j["message"] = german(r);
    return json_answer(a.status, j);
}

Answer refusal_answer(const brixo95::InputError& e) {
    return with_message(error_answer(400, records::untranslated(e.what()), e.field()), e.refusal());
}

Answer error_answer(unsigned status, const records::Message& words, const std::optional<std::string>& field) {
    ojson j = ojson::object();
    j["error"] = words.english;
    j["field"] = field ? ojson(*field) : ojson(nullptr);
    j["message"] = words.german;
    return json_answer(status, j);
}

Answer flag_refusal(const std::string& name) { return error_answer(400, records::message("{1}: give 0 or 1", {name}), name); }

}  // namespace web
