// POST /api/v1/calc with a JSON body: each case computed and written as calc's JSON Lines
// write its row.
#include <memory>

#include "records/calc_rows.h"
#include "records/entry.h"
#include "records/failure.h"
#include "web/answers.h"
#include "web/api.h"
#include "web/case_body.h"

namespace web {

namespace {

// The input a header-level refusal is about: the first key it quotes.
std::optional<std::string> quoted_key(const Case& c, const std::string& message) {
    for (const Given& g : c)
        if (message.find(records::in_quotes(g.key)) != std::string::npos) return g.key;
    for (const char* needed : brixo95::kRequiredInputs)
        if (message.find(std::string(" ") + needed + " ") != std::string::npos) return needed;
    return std::nullopt;
}

struct CaseAnswer {
    std::string row;  // the JSON object, without a line end
    bool refused = false;
    std::optional<std::string> field;
    std::string message;  // the form's words for the refusal (German)
};

// The case's rows in one writer, kept while the cases of an array name the same inputs.
class CaseRows {
public:
    CaseRows(bool euro, bool employer, brixo95::NumberReading strings, const brixo95::Settings& m)
        : euro_(euro), employer_(employer), strings_(strings), m_(m) {}

    CaseAnswer answer(const Case& c) {
        keys_.clear();
        values_.clear();
        readings_.clear();
        for (const Given& g : c) {
            keys_.push_back(g.key);
            values_.push_back(g.text);
            readings_.push_back(reading_of(g, strings_));
        }
        CaseAnswer a;
        if (!plan_ || keys_ != plan_->names) {
            writer_.reset();
            plan_.reset();
            try {
                plan_ = std::make_unique<records::ColumnPlan>(records::plan_columns(keys_, euro_, {}, employer_));
                writer_ = std::make_unique<records::CalcRowWriter>(*plan_, records::CalcStyle{records::Format::jsonl, euro_, {}});
            } catch (const records::Failure& e) {
                plan_.reset();
                return header_refused(c, e.what());
            }
        }
        records::CaseRow row = records::compute_row(*plan_, values_, m_, nullptr, &readings_);
        for (const Given& g : c)
            if (g.wrong) records::add_refusal(row.error, wrong_type(g));
        out_.clear();
        writer_->row(out_, values_, row);
        if (!out_.empty() && out_.back() == '\n') out_.pop_back();
        a.row = out_;
        if (!row.error.empty()) {
            a.refused = true;
            const Given* wrong = nullptr;
            for (const Given& g : c)
                if (g.wrong && !wrong) wrong = &g;
            if (wrong) {
                a.field = wrong->key;
                a.message = german(wrong_type(*wrong).refusal());
            } else if (const brixo95::InputError* first = first_in_form_order(row.refusals)) {
                a.field = first->field();
                a.message = german(first->refusal());
            }
        }
        return a;
    }

private:
    CaseAnswer header_refused(const Case& c, const std::string& why) {
        ojson o = ojson::object();
        for (const Given& g : c) o[g.key] = g.text;
        o[records::kErrorColumn] = why;
        CaseAnswer a;
        a.row = dump(o);
        a.refused = true;
        a.field = quoted_key(c, why);
        a.message = german(brixo95::no_input_refusal(a.field.value_or("")));
        return a;
    }

    bool euro_;
    bool employer_;
    brixo95::NumberReading strings_;
    const brixo95::Settings& m_;
    std::unique_ptr<records::ColumnPlan> plan_;
    std::unique_ptr<records::CalcRowWriter> writer_;
    std::vector<std::string> keys_;
    std::vector<std::string_view> values_;
    std::vector<brixo95::NumberReading> readings_;
    std::string out_;
};

}  // namespace

Answer calc_json(std::string_view body, bool euro, const brixo95::Settings& m, NumberReading strings, bool employer) {
    CaseBody reader = read_cases(body);
    if (!reader.parsed || reader.cases.empty()) {
        return body_refusal(reader, "the body must be one case (an object) or an array of cases");
    }
    CaseRows rows(euro, employer, strings, m);
    if (!reader.array) {
        CaseAnswer c = rows.answer(reader.cases.front());
        if (!c.refused) return {200, "application/json", c.row + "\n", {}};
        ojson j = ojson::parse(c.row);
        j["field"] = c.field ? ojson(*c.field) : ojson(nullptr);
        j["message"] = c.message;
        return json_answer(400, j);
    }
    Answer a;
    a.body.reserve(reader.cases.size() * 512);
    a.body += '[';
    for (std::size_t k = 0; k < reader.cases.size(); ++k) {
        if (k > 0) a.body += ',';
        a.body += rows.answer(reader.cases[k]).row;
    }
    a.body += "]\n";
    return a;
}

}  // namespace web
