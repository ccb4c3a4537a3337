// POST /api/v1/calc with a JSON body: each case computed and written as calc's JSON Lines
// write its row.
#include <algorithm>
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

// A case's columns planned, with their writer.
struct Planned {
    std::vector<std::string> keys;
    bool euro = false;
    bool employer = false;
    std::unique_ptr<records::ColumnPlan> plan;
    std::unique_ptr<records::CalcRowWriter> writer;
};

// The plans of the inputs this thread's cases named lately: most requests name the same few,
// and planning them costs more than computing the case.
class PlanCache {
public:
    // The plan of these inputs; throws Failure as plan_columns does.
    Planned& find(const std::vector<std::string>& keys, bool euro, bool employer) {
        for (std::size_t k = 0; k < plans_.size(); ++k)
            if (plans_[k].euro == euro && plans_[k].employer == employer && plans_[k].keys == keys) {
                if (k > 0) std::rotate(plans_.begin(), plans_.begin() + static_cast<std::ptrdiff_t>(k), plans_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                return plans_.front();
            }
        Planned p;
        p.keys = keys;
        p.euro = euro;
        p.employer = employer;
        p.plan = std::make_unique<records::ColumnPlan>(records::plan_columns(keys, euro, {}, employer));
        p.writer = std::make_unique<records::CalcRowWriter>(*p.plan, records::CalcStyle{records::Format::jsonl, euro, {}});
        if (plans_.size() == kKept) plans_.pop_back();
        plans_.insert(plans_.begin(), std::move(p));
        return plans_.front();
    }

private:
    static constexpr std::size_t kKept = 16;
    std::vector<Planned> plans_;  // the latest first
};

PlanCache& plans() {
    thread_local PlanCache cache;
    return cache;
}

// The cases an array's part holds: enough that handing a part to a thread costs little
// beside computing it, few enough that the threads finish together.
constexpr std::size_t kCasesPerPart = 256;

// The case's rows, each written by the plan of the inputs it names.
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
        Planned* planned = nullptr;
        try {
            planned = &plans().find(keys_, euro_, employer_);
        } catch (const records::Failure& e) {
            return header_refused(c, e.what());
        }
        records::CaseRow row = records::compute_row(*planned->plan, values_, m_, nullptr, &readings_);
        for (const Given& g : c)
            if (g.wrong) records::add_refusal(row.error, wrong_type(g));
        out_.clear();
        planned->writer->row(out_, values_, row);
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
    std::vector<std::string> keys_;
    std::vector<std::string_view> values_;
    std::vector<brixo95::NumberReading> readings_;
    std::string out_;
};

}  // namespace

Answer calc_json(std::string_view body, bool euro, const brixo95::Settings& m, NumberReading strings, bool employer,
                 const Spread& spread) {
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
    // The rows of each part of the array, joined in order.
    const std::size_t n = reader.cases.size();
    const std::size_t parts = spread ? (n + kCasesPerPart - 1) / kCasesPerPart : 1;
    const std::size_t per_part = (n + parts - 1) / parts;
    std::vector<std::string> rows_of(parts);
    auto part = [&](std::size_t p) {
        CaseRows part_rows(euro, employer, strings, m);
        std::string& out = rows_of[p];
        out.reserve(per_part * 512);
        for (std::size_t k = p * per_part; k < std::min(n, (p + 1) * per_part); ++k) {
            if (k > 0) out += ',';
            out += part_rows.answer(reader.cases[k]).row;
        }
    };
    if (parts > 1) spread(parts, part);
    else part(0);
    Answer a;
    std::size_t size = 3;
    for (const std::string& r : rows_of) size += r.size();
    a.body.reserve(size);
    a.body += '[';
    for (const std::string& r : rows_of) a.body += r;
    a.body += "]\n";
    return a;
}

}  // namespace web
