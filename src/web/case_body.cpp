/*
 * Reads JSON bodies into cases through SAX callbacks, without building a document tree, and takes
 * a single case on to its computed result. The callbacks fill the CaseBody that the reader derives
 * from; one that returns false ends the parse, with the reason left in error. A null or boolean
 * does not end it: the value is marked on its input and refused later. read_one_case then checks
 * types and names, reads the values and computes, stopping at the first refusal.
 */
#include "web/case_body.h"

#include <nlohmann/json.hpp>

#include "records/case_rows.h"
#include "web/answers.h"
#include "web/limits.h"
#include "web/query.h"

namespace web {

namespace {

// Reads the body straight into cases (an object is one case, an array holds cases),
// keeping each number's own text.
class CaseReader : public CaseBody, public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return wrong_value("null"); }
    bool boolean(bool v) override { return wrong_value(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v), true); }
    bool number_unsigned(number_unsigned_t v) override { return value(std::to_string(v), true); }
    // Takes the token's text instead of the parsed double, so 0.10 stays 0.10. The parser also
    // sends integers too large for 64 bits here, and they keep their digits the same way.
    bool number_float(number_float_t, const string_t& text) override { return value(text, true); }
    bool string(string_t& v) override { return value(std::move(v)); }
    bool binary(binary_t&) override { return wrong_value("binary"); }
    bool start_object(std::size_t) override {
        if (nested_ > 0 || in_case_) return start_nested("an object");
        // A case is either the top value or a direct element of the top array. level_ goes 0, 1, 0
        // around the former and 1, 2, 1 around the latter.
        if (level_ == 0 || (level_ == 1 && array)) {
            // Tested before the case is added, so cases never grows past kMostCases and the rest
            // of an oversized array is not parsed.
            if (cases.size() >= kMostCases) return fail("an array holds at most {1} cases", {std::to_string(kMostCases)});
            cases.emplace_back();
            in_case_ = true;
            ++level_;
            return true;
        }
        return fail("the body must be one case (an object) or an array of cases");
    }
    // Adds an input with no text yet, which the value that follows fills through
    // cases.back().back(). A repeated key becomes a second input, it does not overwrite the first.
    // Keys inside a nested value are dropped.
    bool key(string_t& k) override {
        if (nested_ == 0) cases.back().push_back({std::move(k), {}, nullptr});
        return true;
    }
    // Nested ends are counted off first, so only the case's own brace closes it: in
    // {"a":{"b":1},"c":2} the input c still belongs to the case.
    bool end_object() override {
        if (nested_ > 0) return end_nested();
        in_case_ = false;
        --level_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (nested_ > 0 || in_case_) return start_nested("an array");
        if (level_ == 0) {
            array = true;
            level_ = 1;
            return true;
        }
        return fail("each case of the array must be an object");
    }
    bool end_array() override {
        if (nested_ > 0) return end_nested();
        level_ = 0;
        return true;
    }
    // Called for syntax errors only. A refusal through fail() leaves malformed false, so
    // body_refusal adds a position just for broken JSON.
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& e) override {
        malformed = true;
        position = pos;
        error = records::message("malformed JSON at byte {1}: {2}", {std::to_string(pos), e.what()});
        return false;
    }

private:
    // Values inside a nested object or array are skipped. Outside a case no input is waiting for a
    // value, so a bare one is refused, worded by whether it is the whole body or an array element.
    bool value(std::string text, bool number = false) {
        if (nested_ > 0) return true;
        if (!in_case_) return fail(level_ == 0 ? "the body must be one case (an object) or an array of cases"
                                               : "each case of the array must be an object");
        cases.back().back().text = std::move(text);
        cases.back().back().number = number;
        return true;
    }
    // Stores the word as the input's text as well and then sets wrong, which keeps a JSON null
    // apart from the string "null".
    bool wrong_value(const char* what) {
        if (nested_ > 0) return true;
        if (!value(what)) return false;
        cases.back().back().wrong = what;
        return true;
    }
    bool start_nested(const char* what) {
        if (nested_++ == 0) {
            if (!wrong_value(what)) return false;
            cases.back().back().text.clear();
        }
        return true;
    }
    bool end_nested() {
        --nested_;
        return true;
    }
    bool fail(const char* why, std::initializer_list<std::string_view> args = {}) {
        error = records::message(why, args);
        return false;
    }
    int level_ = 0;   // 1 inside the top object or array, 2 inside a case of an array
    int nested_ = 0;  // depth inside a value that is an object or an array
    bool in_case_ = false;
};

}  // namespace

// parsed is false both for broken JSON and for a callback that refused. An empty array parses with
// no cases, so callers have to test cases too. The cast moves out the CaseBody part and leaves the
// reader's depth counters behind.
CaseBody read_cases(std::string_view body) {
    CaseReader reader;
    reader.parsed = nlohmann::json::sax_parse(body.begin(), body.end(), &reader);
    return static_cast<CaseBody&&>(reader);
}

// Ranks each error by its input's index in case_inputs(); a field not in that table gets -1 and
// comes before all others. The strict comparison keeps the earlier of two equals: ranks 5, 2, 2
// give the second error. The result points into errors, which must outlive it.
const brixo95::InputError* first_in_form_order(const std::vector<brixo95::InputError>& errors) {
    const brixo95::InputError* first = nullptr;
    int first_rank = 1 << 20;
    for (const brixo95::InputError& e : errors) {
        const payroll::CaseInput* in = payroll::find_case_input(e.field());
        const int rank = in ? static_cast<int>(in - payroll::case_inputs().data()) : -1;
        if (rank < first_rank) {
            first_rank = rank;
            first = &e;
        }
    }
    return first;
}

// Needs g.wrong to be set; callers test it first.
brixo95::InputError wrong_type(const Given& g) { return brixo95::InputError({brixo95::RefusalCode::wrong_type, g.key, g.wrong}); }

// The reader's own reason wins. `otherwise` serves a body that parsed but has the wrong shape,
// such as an empty array, where error stayed empty.
Answer body_refusal(const CaseBody& reader, const char* otherwise) {
    Answer a = error_answer(400, reader.error.english.empty() ? records::message(otherwise) : reader.error);
    if (reader.malformed) {
        ojson j = ojson::parse(a.body);
        j["position"] = reader.position;
        a = json_answer(400, j);
    }
    return a;
}

// Returns nullopt on success, with the case moved into out. An array is refused even when it holds
// exactly one case.
std::optional<Answer> one_case(std::string_view body, Case& out) {
    CaseBody reader = read_cases(body);
    if (!reader.parsed || reader.cases.size() != 1 || reader.array) {
        return body_refusal(reader, "the body must be one case (an object)");
    }
    out = std::move(reader.cases.front());
    return std::nullopt;
}

ReadCase read_one_case(const Case& given, std::initializer_list<std::string_view> extra, const brixo95::Settings& m,
                       brixo95::NumberReading strings, brixo95::CaseProof* proof) {
    ReadCase out;
    std::vector<brixo95::NamedText> named;
    for (const Given& g : given) {
        bool other = false;
        for (std::string_view e : extra) other = other || g.key == e;
        // Skipped before the type and name checks, so an extra input may hold a value that no
        // input of a case could.
        if (other) continue;
        if (g.wrong) {
            out.refusal = refusal_answer(wrong_type(g));
            return out;
        }
        if (!brixo95::is_input_name(g.key)) {
            out.refusal = with_message(error_answer(400, records::untranslated(g.key + ": no such input"), g.key), brixo95::no_input_refusal(g.key));
            return out;
        }
        named.push_back({g.key, g.text, reading_of(g, strings)});
    }
    brixo95::CaseReading reading = brixo95::read_case(named);
    // Type and name refusals above follow the request's order; from here on the form's order
    // decides which error is reported.
    if (const brixo95::InputError* first = first_in_form_order(reading.errors)) {
        out.refusal = refusal_answer(*first);
        return out;
    }
    brixo95::Result r;
    std::optional<brixo95::InputError> no_match;
    // Relies on no_match being set whenever compute_case returns false.
    if (!records::compute_case(reading, m, r, no_match, proof)) {
        out.refusal = refusal_answer(*no_match);
        return out;
    }
    out.c = reading.c;
    brixo95::take_result(out.c, r);
    out.result = r;
    return out;
}

const Given* find_given(const Case& c, std::string_view key) { return first_named(c, key, &Given::key); }

}  // namespace web
