/*
 * Answers the JSON API's requests, turning a body or query values into an Answer with its status.
 * Bodies go through CaseReader, which gathers each case's inputs as text. calc_json hands the
 * cases to CaseRows, one row each, while the sheet, explain and pension answers take exactly one
 * case through one_case and then read_one_case, which also calculates. A refusal found on the way
 * is returned as an error Answer before anything is printed. Sheets and tables are collected as
 * printer bytes first and rendered to PDF last.
 */
#include "web/api.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "cli/calc_rows.h"
#include "cli/commands.h"
#include "cli/entry.h"
#include "cli/proof_json.h"
#include "cli/table_output.h"
#include "payroll/amount_text.h"
#include "payroll/form_case.h"
#include "payroll/case_inputs.h"
#include "netpay/proof_sheet.h"
#include "netpay/result_sheet.h"
#include "netpay/sheet_heading.h"
#include "payroll/payroll.h"
#include "platform/cp437.h"
#include "printer/pdf_conversion.h"
#include "printer/pdf_writer.h"
#include "printer/printer_codes.h"
#include "tables/table_printout.h"

namespace web {

namespace {

using ojson = nlohmann::ordered_json;

// Bytes that are not UTF-8 become U+FFFD, as calc's JSON Lines write them.
std::string dump(const ojson& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// One input of a case as the request gave it: numbers by their JSON text.
struct Given {
    std::string key;
    std::string text;
    const char* wrong = nullptr;  // what it is when it is neither a string nor a number
};
using Case = std::vector<Given>;

// Reads the body straight into cases (an object is one case, an array holds cases),
// keeping each number's own text.
class CaseReader : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<Case> cases;
    bool array = false;
    std::string error;
    std::size_t position = 0;
    bool malformed = false;

    bool null() override { return wrong_value("null"); }
    bool boolean(bool v) override { return wrong_value(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(std::to_string(v)); }
    // Uses the number's source text and not the double, so 2000.10 stays "2000.10" with its last
    // zero. The integers above go through std::to_string, which gives their digits back.
    bool number_float(number_float_t, const string_t& text) override { return value(text); }
    bool string(string_t& v) override { return value(std::move(v)); }
    bool binary(binary_t&) override { return wrong_value("binary"); }
    // An object opens a case only at the top or directly in the array. For an array of two cases
    // level_ goes 1, 2, 1, 2, 1 and ends at 0; for a lone object it goes 1, 0. Inside a case the
    // object is an input's value instead.
    bool start_object(std::size_t) override {
        if (nested_ > 0 || in_case_) return start_nested("an object");
        if (level_ == 0 || (level_ == 1 && array)) {
            if (cases.size() >= kMostCases) return fail("an array holds at most " + std::to_string(kMostCases) + " cases");
            cases.emplace_back();
            in_case_ = true;
            ++level_;
            return true;
        }
        return fail("the body must be one case (an object) or an array of cases");
    }
    // Appends without looking for the same name, so a key given twice makes two entries in order.
    // The value that follows fills the last entry; keys inside a nested value are passed over.
    bool key(string_t& k) override {
        if (nested_ == 0) cases.back().push_back({std::move(k), {}, nullptr});
        return true;
    }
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
    // The parser calls this for text that is not JSON, while fail covers JSON of the wrong shape.
    // Only this path sets malformed and position, which the answers then report.
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& e) override {
        malformed = true;
        position = pos;
        error = "malformed JSON at byte " + std::to_string(pos) + ": " + e.what();
        return false;
    }

private:
    // Stores a scalar as the text of the entry that key() just added. JSON puts a key before each
    // value of an object, so inside a case back() has an entry to give.
    bool value(std::string text) {
        if (nested_ > 0) return true;
        if (!in_case_) return fail(level_ == 0 ? "the body must be one case (an object) or an array of cases"
                                               : "each case of the array must be an object");
        cases.back().back().text = std::move(text);
        return true;
    }
    // Stores the word as the text as well, so for null both text and wrong read "null". wrong
    // keeps the pointer, so what must be a string literal or live as long as the cases.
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
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }
    int level_ = 0;   // 1 inside the top object or array, 2 inside a case of an array
    int nested_ = 0;  // depth inside a value that is an object or an array
    bool in_case_ = false;
};

std::string_view trimmed_view(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void add_error(std::string& errors, const std::string& what) {
    if (!errors.empty()) errors += "; ";
    errors += what;
}

// Of a reading's refusals, the first in the form's order (the direction before them all);
// nullptr when there is none.
const brixo95::InputError* first_in_form_order(const std::vector<brixo95::InputError>& errors) {
    const brixo95::InputError* first = nullptr;
    int first_rank = 1 << 20;
    for (const brixo95::InputError& e : errors) {
        // The rank is the distance of the input's entry from the start of case_inputs(), so
        // find_case_input must return pointers into that same table. A field that is not in it
        // gets -1 and comes before those that are.
        const payroll::CaseInput* in = payroll::find_case_input(e.field());
        const int rank = in ? static_cast<int>(in - payroll::case_inputs().data()) : -1;
        // Strictly less, so of two refusals with the same rank the earlier one stays. The pointer
        // kept is into errors, which must outlive its use.
        if (rank < first_rank) {
            first_rank = rank;
            first = &e;
        }
    }
    return first;
}

// The input a header-level refusal is about: the first key it quotes.
std::optional<std::string> quoted_key(const Case& c, const std::string& message) {
    // Goes by the case's own order, not by the place in the message. If no key is quoted, a
    // required input is looked for as a word with a space on both sides.
    for (const Given& g : c)
        if (message.find(cli::in_quotes(g.key)) != std::string::npos) return g.key;
    for (const char* needed : brixo95::kRequiredInputs)
        if (message.find(std::string(" ") + needed + " ") != std::string::npos) return needed;
    return std::nullopt;
}

// The page's words for a refusal.
std::string german(const brixo95::Refusal& r) { return brixo95::words(r, brixo95::Language::german); }

// A JSON value that is neither a string nor a number.
brixo95::InputError wrong_type(const Given& g) { return brixo95::InputError({brixo95::RefusalCode::wrong_type, g.key, g.wrong}); }

struct CaseAnswer {
    std::string row;  // the JSON object, without a line end
    bool refused = false;
    std::optional<std::string> field;
    std::string message;  // the form's words for the refusal (German)
};

// The case's rows in one writer, kept while the cases of an array name the same inputs.
class CaseRows {
public:
    CaseRows(bool euro, const brixo95::Settings& m) : euro_(euro), m_(m) {}

    // Computes and writes one case. The plan is built anew only when the names or their order
    // differ from the case before, so an array of like cases needs it once. The values are views
    // into c, good for this call only.
    CaseAnswer answer(const Case& c) {
        keys_.clear();
        values_.clear();
        for (const Given& g : c) {
            keys_.push_back(g.key);
            values_.push_back(g.text);
        }
        CaseAnswer a;
        if (!plan_ || keys_ != plan_->names) {
            writer_.reset();
            plan_.reset();
            try {
                plan_ = std::make_unique<cli::ColumnPlan>(cli::plan_columns(keys_, euro_));
                writer_ = std::make_unique<cli::CalcRowWriter>(*plan_, cli::CalcStyle{cli::Format::jsonl, euro_, {}});
            } catch (const cli::Failure& e) {
                // If the writer's constructor threw, plan_ already holds the new plan; without
                // this the next case with the same names would skip the planning and use a null
                // writer_.
                plan_.reset();
                return header_refused(c, e.what());
            }
        }
        cli::CaseRow row = cli::compute_row(*plan_, values_, m_);
        // Type refusals join the row's error before the row is written, so that they show in it;
        // an error from the computing stays in front of them.
        for (const Given& g : c)
            if (g.wrong) add_error(row.error, wrong_type(g).what());
        out_.clear();
        writer_->row(out_, values_, row);
        // The writer's line end is taken off because calc_json puts commas between the rows and
        // adds its own line end.
        if (!out_.empty() && out_.back() == '\n') out_.pop_back();
        a.row = out_;
        if (!row.error.empty()) {
            a.refused = true;
            // The first input of the wrong type names the field, ahead of any refused reading. An
            // error with neither leaves field unset and message empty.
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
    // Answers a case whose names could not be planned, so there is no writer to use and the object
    // is built here. A name given twice appears once, at its first place with its last text.
    CaseAnswer header_refused(const Case& c, const std::string& why) {
        ojson o = ojson::object();
        for (const Given& g : c) o[g.key] = g.text;
        o[cli::kErrorColumn] = why;
        CaseAnswer a;
        a.row = dump(o);
        a.refused = true;
        a.field = quoted_key(c, why);
        a.message = german(brixo95::no_input_refusal(a.field.value_or("")));
        return a;
    }

    bool euro_;
    const brixo95::Settings& m_;
    std::unique_ptr<cli::ColumnPlan> plan_;
    std::unique_ptr<cli::CalcRowWriter> writer_;
    std::vector<std::string> keys_;
    std::vector<std::string_view> values_;
    std::string out_;
};

Answer json_answer(unsigned status, const ojson& j) {
    Answer a;
    a.status = status;
    a.body = dump(j) + "\n";
    return a;
}

// Puts a zero before a leading point: ".5" becomes "0.5" and "-.5" becomes "-0.5"; other texts
// stay as they are.
std::string plain(double v) {
    std::string s = brixo95::plain_number(v);
    if (s.starts_with(".")) s.insert(0, "0");
    else if (s.starts_with("-.")) s.insert(1, "0");
    return s;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one name or value of a query: "+" gives a space and "%41" gives 4 * 16 + 1 = 65, the
// letter A. A percent sign without two hex digits after it is kept, so "5%" stays "5%".
std::string decoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 &&
                   hex_digit(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The one case of a body that must be an object, or why not.
std::optional<Answer> one_case(std::string_view body, Case& out) {
    CaseReader reader;
    const bool parsed = nlohmann::json::sax_parse(body.begin(), body.end(), &reader);
    // An array is refused even when it holds one case. "[{}]" parses without an error of its own,
    // so it gets the general words, while text that is no JSON also gets the byte position.
    if (!parsed || reader.cases.size() != 1 || reader.array) {
        if (reader.malformed) {
            ojson j = ojson::object();
            j["error"] = reader.error;
            j["field"] = nullptr;
            j["position"] = reader.position;
            return json_answer(400, j);
        }
        return error_answer(400, reader.error.empty() ? "the body must be one case (an object)" : reader.error);
    }
    out = std::move(reader.cases.front());
    return std::nullopt;
}

// A case read as the form reads it; `extra` names inputs of the request that are not the
// case's (the heading, the comparison's inputs).
struct ReadCase {
    std::optional<Answer> refusal;
    payroll::PayrollCase c;
    brixo95::Result result;  // taken into c
    brixo95::CaseReading reading;  // as read, before the result
};

// Checks types and names in the order of the request and refuses the first bad one; only then are
// the texts read together and a refusal picked in the form's order. The case is calculated last,
// so one returned without a refusal has its result in both c and result.
ReadCase read_one_case(const Case& given, std::initializer_list<std::string_view> extra, const brixo95::Settings& m) {
    ReadCase out;
    std::vector<brixo95::NamedText> named;
    for (const Given& g : given) {
        bool other = false;
        for (std::string_view e : extra) other = other || g.key == e;
        if (other) continue;
        if (g.wrong) {
            out.refusal = error_answer(400, wrong_type(g).what(), g.key);
            return out;
        }
        if (!brixo95::is_input_name(g.key)) {
            out.refusal = error_answer(400, g.key + ": no such input", g.key);
            return out;
        }
        named.push_back({g.key, g.text});
    }
    brixo95::CaseReading reading = brixo95::read_case(named);
    if (const brixo95::InputError* first = first_in_form_order(reading.errors)) {
        out.refusal = error_answer(400, first->what(), first->field());
        return out;
    }
    const brixo95::Result r = brixo95::calculate(reading, m);
    // From net to gross the calculation can end without a match. That is refused here, so callers
    // get no figures from a failed search.
    if (reading.c.direction == payroll::Direction::net_to_gross && r.end != brixo95::End::matched) {
        const brixo95::InputError e(brixo95::no_match_refusal(reading.c.gross_wage, r.trials));
        out.refusal = error_answer(400, e.what(), e.field());
        return out;
    }
    out.c = reading.c;
    // take_result changes only the copy in out.c. The reading stays as it was read, which is what
    // brixo95::explain is given, and is moved last because c is copied from it first.
    brixo95::take_result(out.c, r);
    out.result = r;
    out.reading = std::move(reading);
    return out;
}

const Given* find_given(const Case& c, std::string_view key) {
    for (const Given& g : c)
        if (g.key == key) return &g;
    return nullptr;
}


}  // namespace

SheetBytes sheet_bytes(std::string_view body, const brixo95::Settings& m, bool explain) {
    SheetBytes out;
    Case given;
    if ((out.refusal = one_case(body, given))) return out;
    std::string heading;
    // The heading is checked before the case's own inputs, so a bad heading is the refusal
    // reported when both are wrong. Without the key the heading stays empty.
    if (const Given* h = find_given(given, "heading")) {
        SheetHeading typed;
        if (!h->wrong) typed = sheet_heading(h->text);
        if (h->wrong || typed.fault != HeadingFault::none) {
            brixo95::Refusal r(brixo95::RefusalCode::heading, "heading", h->text);
            r.limit = kSheetHeadingLength;
            out.refusal = refusal_answer(brixo95::InputError(std::move(r)));
            return out;
        }
        heading = std::move(typed.cp437);
    }
    ReadCase read = read_one_case(given, {"heading"}, m);
    if (read.refusal) {
        out.refusal = std::move(read.refusal);
        return out;
    }
    PrinterCodes codes;
    SetPrinterCodes(codes, m.printer_type);
    std::vector<std::string> lines = result_sheet(read.c, m, codes, heading);
    // The proof follows the result sheet in the same bytes. It is made from the reading as it
    // came, not from read.c, which has already taken the result.
    if (explain)
        for (std::string& line : proof_sheet(brixo95::explain(read.reading, m), codes, heading))
            lines.push_back(std::move(line));
    for (const std::string& line : lines) {
        out.bytes += line;
        out.bytes += "\r\n";
    }
    return out;
}

namespace {

// Printer bytes as the virtual printer puts them on PDF pages, as `brixo95 pdf` does.
Answer printed_pdf(std::string_view bytes, const char* title) {
    Answer a;
    a.content_type = "application/pdf";
    a.headers.emplace_back("Content-Disposition", std::string("attachment; filename=\"") + title + ".pdf\"");
    try {
        a.body = vprinter::render_pdf(bytes, vprinter::kDefaultFormLines, title);
    } catch (const vprinter::PdfError& e) {
        // A new answer, so the PDF type and the download header set above do not go out with the
        // error.
        return error_answer(500, std::string("no PDF: ") + e.what());
    }
    return a;
}

// A printed table's lines collected as the printer port would write them.
class CollectedLines final : public tables::TablePrintSink {
public:
    std::string bytes;
    void set_width(int) override {}  // no table line reaches the width of 140
    void line(std::string_view cp437) override {
        bytes += cp437;
        bytes += "\r\n";
    }
    void block(const tables::WageBlock& b) override { bytes += b.bytes(); }
};

}  // namespace

Answer sheet(std::string_view body, const brixo95::Settings& m, bool explain) {
    SheetBytes printed = sheet_bytes(body, m, explain);
    if (printed.refusal) return *printed.refusal;
    return printed_pdf(printed.bytes, "Nettolohn");
}

Answer sheet_figures(std::string_view body, const brixo95::Settings& m) {
    Case given;
    if (std::optional<Answer> refused = one_case(body, given)) return *refused;
    ReadCase read = read_one_case(given, {"heading"}, m);
    if (read.refusal) return *read.refusal;
    const payroll::PayrollCase& c = read.c;
    ojson j = ojson::object();
    j["gross_wage"] = brixo95::sheet_amount(sheet_gross(c));
    for (const brixo95::ResultField& f : brixo95::result_fields()) j[f.name] = brixo95::sheet_amount(read.result.*f.member);
    j["deduction_or_addition"] = brixo95::sheet_amount(c.deduction_or_addition);
    return json_answer(200, j);
}

Answer explain(std::string_view body, const brixo95::Settings& m) {
    Case given;
    if (std::optional<Answer> refused = one_case(body, given)) return *refused;
    // No extra names here, so a heading is checked as an input of the case like any other key.
    const ReadCase read = read_one_case(given, {}, m);
    if (read.refusal) return *read.refusal;
    const bool searched = read.reading.c.direction == payroll::Direction::net_to_gross;
    return json_answer(200, cli::case_proof_json(brixo95::explain(read.reading, m), searched));
}

Answer table_pdf(int table, double from, double to, const brixo95::Settings& m) {
    PrinterCodes codes;
    SetPrinterCodes(codes, m.printer_type);
    CollectedLines printed;
    payroll::PayrollCase c;
    c.wage_tax_only = true;
    tables::print_tax_table(printed, {codes.PrinterReset, codes.PrinterCondensed, codes.PrinterPitch, codes.PrinterPageEject},
                            m.printer_type, c, table, from, to);
    // A last page eject after the table, sent through line() and so followed by a line end.
    printed.line(codes.PrinterPageEject);
    return printed_pdf(printed.bytes, "Tabelle");
}

Answer pension(std::string_view body, const brixo95::Settings& m) {
    Case given;
    if (std::optional<Answer> refused = one_case(body, given)) return *refused;
    // The two inputs that belong to the comparison and not to the case: index 0 is the
    // contribution, 1 the liable flag, in values and texts alike. One that is absent keeps the
    // value 0 and an empty text.
    const brixo95::PensionInput* inputs[] = {&brixo95::kDirectInsuranceContribution, &brixo95::kDirectInsuranceLiable};
    double values[2] = {0, 0};
    std::string texts[2];
    for (int k = 0; k < 2; ++k) {
        const Given* g = find_given(given, inputs[k]->name);
        if (!g) continue;
        if (g->wrong) return refusal_answer(wrong_type(*g));
        const brixo95::Entry e = brixo95::read_entry(g->text, inputs[k]->entry, inputs[k]->name);
        if (e.refusal) return refusal_answer(brixo95::InputError(*e.refusal));
        texts[k] = brixo95::trimmed(g->text);
        // The contribution's bound by the gross wage waits for the case: its range first.
        constexpr double kGrossNotRead = std::numeric_limits<double>::infinity();
        if (k == 0 && e.given)
            if (auto refused = brixo95::contribution_refusal(e.value, kGrossNotRead, texts[k]))
                return refusal_answer(brixo95::InputError(std::move(*refused)));
        if (k == 1 && e.given && !inputs[k]->accepted(e.value))
            return refusal_answer(brixo95::InputError(brixo95::not_accepted(inputs[k]->name, texts[k], inputs[k]->accepted)));
        values[k] = e.value;
    }
    ReadCase read = read_one_case(given, {inputs[0]->name, inputs[1]->name}, m);
    if (read.refusal) return *read.refusal;
    payroll::PayrollCase& c = read.c;
    brixo95::DirectInsurance d;
    // Only now are the contribution and the case known together, so the comparison can still
    // refuse; its exception becomes a 400 like the refusals above.
    try {
        d = brixo95::compare_direct_insurance(brixo95::inputs_of(c), m, values[0], values[1] != 0);
    } catch (const brixo95::InputError& e) {
        brixo95::Refusal r = e.refusal();
        if (r.code == brixo95::RefusalCode::contribution) r.text = texts[0];  // quoted as given
        return refusal_answer(brixo95::InputError(std::move(r)));
    }

    ojson j = ojson::object();
    for (const brixo95::PensionFigure& f : brixo95::pension_figures()) j[f.name] = brixo95::sheet_amount(d.savings.*f.member);
    j[brixo95::kEffectiveCostName] = brixo95::sheet_amount(d.savings.effective_cost());
    ojson column = ojson::object();
    column["gross_wage"] = brixo95::sheet_amount(d.with.gross_wage);
    for (const brixo95::ResultField& f : brixo95::result_fields()) column[f.name] = brixo95::sheet_amount(d.with.*f.member);
    j["with_direct_insurance"] = std::move(column);
    return json_answer(200, j);
}

Answer refusal_answer(const brixo95::InputError& e) { return error_answer(400, e.what(), e.field()); }

Answer error_answer(unsigned status, const std::string& message, const std::optional<std::string>& field) {
    ojson j = ojson::object();
    j["error"] = message;
    j["field"] = field ? ojson(*field) : ojson(nullptr);
    return json_answer(status, j);
}

Answer calc_json(std::string_view body, bool euro, const brixo95::Settings& m) {
    CaseReader reader;
    const bool parsed = nlohmann::json::sax_parse(body.begin(), body.end(), &reader);
    // "[]" parses but holds no case, so it is refused with the general words.
    if (!parsed || reader.cases.empty()) {
        if (reader.error.empty()) reader.error = "the body must be one case (an object) or an array of cases";
        Answer a = error_answer(400, reader.error);
        if (reader.malformed) {
            ojson j = ojson::parse(a.body);
            j["position"] = reader.position;
            a = json_answer(400, j);
        }
        return a;
    }
    CaseRows rows(euro, m);
    if (!reader.array) {
        // A lone case that is refused makes the whole answer a 400, with field and message added
        // to its row.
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
    // In an array a refused case stays in its place with the error inside its row, and the status
    // stays 200, so row k answers case k.
    for (std::size_t k = 0; k < reader.cases.size(); ++k) {
        if (k > 0) a.body += ',';
        a.body += rows.answer(reader.cases[k]).row;
    }
    a.body += "]\n";
    return a;
}

Answer income_tax(const std::optional<std::string>& income, const std::optional<std::string>& splitting) {
    const std::optional<bool> split = flag_value(splitting);
    // split is empty only when splitting holds text other than "0", "1" or nothing, so *splitting
    // is there to quote. A missing flag counts as false.
    if (!split) return refusal_answer(brixo95::InputError(brixo95::not_accepted("splitting", *splitting, {0, 1, 1})));
    if (!income || trimmed_view(*income).empty())
        return refusal_answer(brixo95::InputError({brixo95::RefusalCode::no_value, brixo95::kIncomeName}));
    std::string out;
    std::optional<brixo95::Refusal> refusal;
    const bool refused = cli::write_income_tax(out, {*income}, *split, cli::Format::jsonl, &refusal);
    if (!refused || !refusal) return {200, "application/json", out, {}};
    ojson j = ojson::parse(out, nullptr, true, false);
    j["field"] = "income";
    j["message"] = german(*refusal);
    return json_answer(400, j);
}

Answer settings(const brixo95::Settings& m) {
    // Gives a setting as a JSON string: text turned from code page 437 to UTF-8, numbers through
    // plain, so 0.5 goes out as "0.5" and not as a JSON number. A setting that is no text must
    // have a number, since the result of number_in is dereferenced.
    auto value = [&m](const brixo95::SettingValue& v) {
        if (const std::string* text = brixo95::text_in(m, v)) return ojson(cp437::to_utf8(*text));
        return ojson(plain(*brixo95::number_in(m, v)));
    };
    ojson funds = ojson::array();
    for (std::size_t k = 0; k < brixo95::kFunds; ++k) {
        ojson f = ojson::object();
        // Funds are counted from 1 in the answer but from 0 in the settings: k = 0 gives
        // fund_choice 1.
        f["fund_choice"] = k + 1;
        for (const brixo95::SettingField& field : brixo95::setting_fields())
            if (field.per_fund()) f[field.name] = value({&field, k});
        funds.push_back(std::move(f));
    }
    ojson j = ojson::object();
    j["funds"] = std::move(funds);
    for (const brixo95::SettingField& field : brixo95::setting_fields())
        if (!field.per_fund()) j[field.name] = value({&field, 0});
    return json_answer(200, j);
}

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

// Splits before it decodes, so an encoded "&" or "=" stays part of its value. "/t?a=1&&b&a=2"
// gives a = "1" and b = "": empty pairs are skipped, a name without "=" has an empty value, and
// the first of a repeated name wins.
std::vector<std::pair<std::string, std::string>> query_of(std::string_view target) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return out;
    std::string_view rest = target.substr(q + 1);
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        std::string name = decoded(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : decoded(pair.substr(eq + 1));
        if (!query_value(out, name)) out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

// Returns a copy. An absent name gives nullopt, which differs from a name with an empty value.
std::optional<std::string> query_value(const std::vector<std::pair<std::string, std::string>>& q,
                                       std::string_view name) {
    for (const auto& [n, v] : q)
        if (n == name) return v;
    return std::nullopt;
}

// Absent, empty or "0" is false and "1" is true; other text, such as "true", gives nullopt, which
// the caller must refuse.
std::optional<bool> flag_value(const std::optional<std::string>& v) {
    if (!v || *v == "0" || v->empty()) return false;
    if (*v == "1") return true;
    return std::nullopt;
}

}  // namespace web
