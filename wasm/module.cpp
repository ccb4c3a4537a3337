// The page's entry points into the core: a case goes in as the texts typed into its fields,
// by the index of the input (no names to look up, no map), in an area of the module's memory
// that the page keeps from case to case; its figures come out as doubles in a table the page
// reads through a typed view, other answers as text, one a line, in a buffer the page reads
// back.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "netpay/proof_sheet.h"
#include "netpay/result_sheet.h"
#include "netpay/sheet_heading.h"
#include "payroll/brixo95.h"
#include "payroll/form_case.h"
#include "payroll/setting_entry.h"
#include "cp437/cp437.h"
#include "records/amounts.h"
#include "tables/table_records.h"
#include "tables/table_rows.h"
#include "tables/wage_rows.h"

namespace {

using brixo95::InputError;

std::optional<brixo95::Settings> settings;
std::string answer;  // the last answer, read by the page before its next call

// Input k: 0 the direction, then the core's inputs in the form's order.
std::string_view input_name(unsigned k) {
    return k == 0 ? std::string_view(brixo95::kDirectionName) : std::string_view(brixo95::input_fields()[k - 1].name);
}
unsigned input_count() { return 1 + static_cast<unsigned>(brixo95::input_fields().size()); }

// How the texts are read: with the point as the decimal separator, or, for the page, as
// German writes numbers (bx_german).
brixo95::NumberReading reading = brixo95::NumberReading::point;

// Whether a case's figures hold the employer's shares and total cost too (bx_employer).
bool employer = false;

// The results shown only on request: the employer's, after the others.
std::span<const brixo95::ResultField> employer_fields() {
    return brixo95::result_fields(true).subspan(brixo95::kShownResultCount);
}

// The texts of a case, in the page's case area of 32-bit words: the size of a text's slot,
// then for each given input its index + 1 in the order given, 0 ending the list (room for
// every input and the 0), then each input's text length; after them the slots, one an
// input, each holding its text (UTF-8). The page rewrites only the slots whose text changed.
// The list is kept from call to call, so that a case costs no allocation.
const std::vector<brixo95::NamedText>& named_texts(const unsigned char* area) {
    static std::vector<brixo95::NamedText> out;
    out.clear();
    const unsigned n = input_count();
    auto word = [area](unsigned k) {
        std::uint32_t w;
        std::memcpy(&w, area + 4 * k, 4);
        return w;
    };
    const std::uint32_t slot = word(0);
    const unsigned char* texts = area + 4 * (1 + (n + 1) + n);
    for (unsigned at = 1; at <= n; ++at) {
        const std::uint32_t given = word(at);
        if (given == 0 || given > n) break;
        const unsigned k = given - 1;
        out.push_back({input_name(k), {reinterpret_cast<const char*>(texts + k * slot), word(1 + (n + 1) + k)}, reading});
    }
    return out;
}

void line(std::string_view text) {
    answer += text;
    answer += '\n';
}

// A refusal: "refused", calc's error column, the field and the page's German words.
const char* refused(const std::string& error, const std::string& field, const std::string& german) {
    answer.clear();
    line("refused");
    line(error);
    line(field);
    line(german);
    return answer.c_str();
}

// A refused input: calc's words, the input and the page's German words.
const char* refused(const InputError& e) {
    return refused(e.what(), e.field(), brixo95::words(e.refusal(), brixo95::Language::german));
}

const char* no_settings() { return refused("no settings", "", "Keine Stammdaten geladen"); }

// The case read and computed as calc computes a row; nullopt after a refusal (answered).
struct Computed {
    brixo95::CaseReading reading;
    brixo95::Result result;
};
std::optional<Computed> computed(std::span<const brixo95::NamedText> given, brixo95::CaseProof* proof = nullptr) {
    Computed c{brixo95::read_case(given), {}};
    if (!c.reading.errors.empty()) {
        // calc's error column names every refusal.
        std::string all;
        for (const InputError& e : c.reading.errors) all += (all.empty() ? "" : "; ") + std::string(e.what());
        // The page marks the first in the form's order, as the server's answer names it.
        auto rank = [](const InputError& e) {
            const auto fields = brixo95::input_fields();
            for (std::size_t k = 0; k < fields.size(); ++k)
                if (e.field() == fields[k].name) return static_cast<long>(k);
            return -1L;
        };
        const InputError& first = *std::min_element(c.reading.errors.begin(), c.reading.errors.end(),
                                                    [&](const InputError& a, const InputError& b) { return rank(a) < rank(b); });
        refused(all, first.field(), brixo95::words(first.refusal(), brixo95::Language::german));
        return std::nullopt;
    }
    c.result = proof ? (*proof = brixo95::explain(c.reading, *settings)).result : brixo95::calculate(c.reading, *settings);
    if (c.reading.c.direction == payroll::Direction::net_to_gross && c.result.end != brixo95::End::matched) {
        refused(InputError(brixo95::no_match_refusal(c.reading.c.gross_wage, c.result.trials)));
        return std::nullopt;
    }
    return c;
}

// A case's figures, in the order the page reads them by index: the amounts of
// bx_result_names, found_gross, trials, the gross wage the sheet prints,
// deduction_or_addition, and 1 after a search (found_gross and trials are then given).
// The page reads them where bx_figures_at() says.
std::vector<double> figures(brixo95::result_fields(true).size() + 5);

// The most rows a table made in the browser may have (some 30 MB of CSV).
constexpr long kMostTableRows = 100000;
struct TooManyRows {};

void csv_row(std::string& out, std::initializer_list<std::string_view> first, std::span<const std::string_view> rest = {}) {
    bool lead = true;
    for (std::span<const std::string_view> part : {std::span<const std::string_view>(first.begin(), first.size()), rest})
        for (std::string_view v : part) {
            if (!lead) out += ',';
            out += v;
            lead = false;
        }
    out += '\n';
}

// The CSV of `brixo95 table` for table t from..to (with excel, of `brixo95 table --excel`),
// appended to out. The rows are computed one after the other, without the feed's threads,
// each through the same pass and printed line. Throws TooManyRows past kMostTableRows.
void table_csv(std::string& out, const tables::TaxTable& t, double from, double to, bool excel) {
    const tables::RowDialect dialect = excel ? tables::RowDialect{';', true, true} : tables::RowDialect{};
    auto header = [&](const std::vector<std::string>& names) {
        for (std::size_t k = 0; k < names.size(); ++k) (out += k ? std::string(1, dialect.delimiter) : "") += names[k];
        out += dialect.crlf ? "\r\n" : "\n";
    };
    long rows = 0;
    auto count = [&] {
        if (++rows > kMostTableRows) throw TooManyRows{};
    };
    std::string plain;
    if (t.income_tax) {
        header(excel ? std::vector<std::string>(std::begin(tables::kGermanIncomeRowNames), std::end(tables::kGermanIncomeRowNames))
                     : std::vector<std::string>(std::begin(tables::kIncomeRowNames), std::end(tables::kIncomeRowNames)));
        tables::IncomeTaxRowFeed feed(t, from, to);
        for (tables::IncomeTaxRow r{}; !r.last;) {
            count();
            r = feed.next();
            csv_row(plain, {brixo95::mask_digits(r.lower, 0), brixo95::mask_digits(r.upper, 0), brixo95::mask_digits(r.tax, 0)});
        }
    } else {
        header(excel ? tables::german_wage_row_names() : tables::wage_row_names());
        payroll::PayrollCase c;
        tables::set_table_inputs(c, t, from);
        payroll::WageTaxInputs in = payroll::wage_tax_inputs_of(c);
        const std::int64_t step = tables::step_pfennigs(t);
        tables::WageTaxes taxes{};
        std::string printed;
        std::vector<std::uint32_t> ends;
        tables::PrintedRowValues values;
        // The bounds added up as the feed adds them, so every one is the same double.
        for (double bound = tables::first_bracket(from, t.offset, t.step);; bound += t.step) {
            count();
            in.wage = bound;
            payroll::wage_tax_row(in, taxes);
            printed.clear();
            ends.clear();
            tables::append_printed_row(printed, ends, bound, taxes);
            tables::printed_row_values(tables::row_lines({.buffer = &printed, .line_ends = ends}, 0), values);
            csv_row(plain, {tables::bracket_from(values[0], step)}, values);
            if (tables::last_bracket(bound, to, tables::table_last_bound)) break;
        }
    }
    tables::append_in_dialect(out, plain, dialect);
}

const char* sheet_answer(const unsigned char* area, const char* heading, bool explain) {
    if (!settings) return no_settings();
    const netpay::SheetHeading typed = netpay::sheet_heading(heading);
    if (typed.fault != netpay::HeadingFault::none) return refused("heading: not a heading of the sheet", "heading", "");
    const std::vector<brixo95::NamedText>& given = named_texts(area);
    try {
        brixo95::CaseProof proof;
        const std::optional<Computed> c = computed(given, explain ? &proof : nullptr);
        if (!c) return answer.c_str();
        payroll::PayrollCase form = c->reading.c;
        brixo95::take_result(form, c->result);
        std::vector<std::string> sheet = netpay::result_sheet(form, *settings, PrinterCodes{}, typed.cp437);
        if (explain) {
            PrinterCodes codes;
            codes.PrinterPageEject = "\f";
            sheet.push_back(codes.PrinterPageEject);  // the sheet on a page of its own
            for (std::string& l : netpay::proof_sheet(proof, codes, typed.cp437)) sheet.push_back(std::move(l));
        }
        answer.clear();
        line("ok");
        // The page eject as it is: code page 437 would show the byte as a sign.
        for (const std::string& l : sheet) line(l == "\f" ? l : cp437::to_utf8(l));
        return answer.c_str();
    } catch (const InputError& e) {
        return refused(e);
    }
}

}  // namespace

extern "C" {

// The names of the inputs by index, one a line.
// 1: the texts that follow are German numbers (4.000,00), as the page reads them; 0: with the
// decimal point, as calc reads them.
EMSCRIPTEN_KEEPALIVE void bx_german(int on) { reading = on ? brixo95::NumberReading::german : brixo95::NumberReading::point; }

EMSCRIPTEN_KEEPALIVE const char* bx_input_names() {
    answer.clear();
    for (unsigned k = 0; k < input_count(); ++k) line(input_name(k));
    return answer.c_str();
}

// The names of the ten amounts, one a line.
EMSCRIPTEN_KEEPALIVE const char* bx_result_names() {
    answer.clear();
    for (const brixo95::ResultField& f : brixo95::result_fields()) line(f.name);
    return answer.c_str();
}

// 1: the answer of a case ends with the employer's shares and total cost (bx_employer_names);
// 0: without them, as calc without --employer.
EMSCRIPTEN_KEEPALIVE void bx_employer(int on) { employer = on != 0; }

// The names of the employer's figures, one a line.
EMSCRIPTEN_KEEPALIVE const char* bx_employer_names() {
    answer.clear();
    for (const brixo95::ResultField& f : employer_fields()) line(f.name);
    return answer.c_str();
}

// The settings from the bytes of a Stamm.dat, checked by the core's reader: 0 taken, 1 the
// file is damaged (the settings before stay).
EMSCRIPTEN_KEEPALIVE int bx_settings(const char* bytes, int size) {
    std::optional<brixo95::Settings> read = brixo95::parse_settings(std::string_view(bytes, static_cast<std::size_t>(size)));
    if (!read) return 1;
    settings = std::move(read);
    return 0;
}

// The funds of the settings: "name<TAB>rate" a line, the name in UTF-8.
EMSCRIPTEN_KEEPALIVE const char* bx_funds() {
    if (!settings) return no_settings();
    answer.clear();
    for (std::size_t k = 0; k < settings->fund_name.size(); ++k)
        line(cp437::to_utf8(settings->fund_name[k]) + '\t' + brixo95::plain_number(settings->fund_rate[k]));
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE double* bx_figures_at() { return figures.data(); }

// A case: 0 with its figures in bx_figures_at(), or 1 with the refusal's texts ("refused",
// calc's error column, the field and the page's German words) in bx_answer().
EMSCRIPTEN_KEEPALIVE int bx_calc(const unsigned char* area) {
    if (!settings) {
        no_settings();
        return 1;
    }
    try {
        const std::optional<Computed> c = computed(named_texts(area));
        if (!c) return 1;
        double* f = figures.data();
        for (const brixo95::ResultField& r : brixo95::result_fields()) *f++ = c->result.*r.member;
        const bool searched = c->result.end == brixo95::End::matched;
        *f++ = c->result.found_gross;
        *f++ = c->result.trials;
        *f++ = c->result.gross_wage;
        *f++ = c->reading.c.deduction_or_addition;
        *f++ = searched ? 1 : 0;
        if (employer)
            for (const brixo95::ResultField& r : employer_fields()) *f++ = c->result.*r.member;
        return 0;
    } catch (const InputError& e) {
        refused(e);
        return 1;
    }
}

EMSCRIPTEN_KEEPALIVE const char* bx_answer() { return answer.c_str(); }

// An amount as the result sheet and calc write it (the page forms most amounts itself, by
// the same steps; this gives those it leaves to the core).
EMSCRIPTEN_KEEPALIVE const char* bx_amount(double v) {
    answer = brixo95::sheet_amount(v);
    return answer.c_str();
}

// A two-decimal DM text ("2364.63") in euro as `calc --euro` converts it ("1209.02").
EMSCRIPTEN_KEEPALIVE const char* bx_euro(const char* dm) {
    answer = records::euro_amount(dm);
    return answer.c_str();
}

// The result sheet of a case as "D" prints it, with the heading (UTF-8) as the print
// dialogue's field would hold it: "ok", then its lines in UTF-8, a printer control string's
// line left empty (on paper it is an empty line too); or a refusal. With explain, the sheet
// and each of the case's Berechnungsnachweis pages after it end in a line of a form feed.
EMSCRIPTEN_KEEPALIVE const char* bx_sheet(const unsigned char* area, const char* heading) {
    return sheet_answer(area, heading, false);
}
EMSCRIPTEN_KEEPALIVE const char* bx_explain_sheet(const unsigned char* area, const char* heading) {
    return sheet_answer(area, heading, true);
}

// The proof of a case (Rechenweg): "ok", then a step a line, its fields separated by tabs:
// group, name, label, the value as shown, its unit ("DM" or empty), the rule with its note
// and the source, as `brixo95 explain --format json` gives them; or a refusal.
EMSCRIPTEN_KEEPALIVE const char* bx_explain(const unsigned char* area) {
    if (!settings) return no_settings();
    const std::vector<brixo95::NamedText>& given = named_texts(area);
    try {
        brixo95::CaseProof proof;
        if (!computed(given, &proof)) return answer.c_str();
        answer.clear();
        line("ok");
        for (const brixo95::Step& step : proof.steps)
            line(step.group + '\t' + step.name + '\t' + step.label + '\t' + brixo95::shown_value(step) + '\t' +
                 (step.amount ? "DM" : "") + '\t' + brixo95::rule_with_note(step) + '\t' + brixo95::source_text(step));
        return answer.c_str();
    } catch (const InputError& e) {
        return refused(e);
    }
}

// The yearly income tax of an income as typed (splitting 0 Grundtabelle, 1 Splittingtabelle):
// "ok", the tax, the solidarity surcharge and the rate, as `brixo95 income-tax` writes them.
EMSCRIPTEN_KEEPALIVE const char* bx_income_tax(const char* income, int splitting) {
    try {
        const brixo95::IncomeTax t =
            brixo95::income_tax(std::string_view(income), splitting ? brixo95::Tariff::splittingtabelle : brixo95::Tariff::grundtabelle,
                                reading);
        answer.clear();
        line("ok");
        for (double v : {t.tax, t.solidarity_surcharge, t.rate}) line(brixo95::sheet_amount(v));
        return answer.c_str();
    } catch (const InputError& e) {
        return refused(e);
    }
}

// The company pension comparison of a case with the contribution and whether it is liable
// to social insurance, as typed: "ok", then the savings window's figures and effective_cost
// as "name<TAB>amount"; or a refusal naming the input.
EMSCRIPTEN_KEEPALIVE const char* bx_pension(const unsigned char* area, const char* contribution, const char* liable) {
    if (!settings) return no_settings();
    const std::vector<brixo95::NamedText>& given = named_texts(area);
    // The two fields as the comparison's window reads them, the contribution's bound by
    // the gross wage left to the comparison.
    brixo95::PensionEntry e = brixo95::read_pension_input(brixo95::kDirectInsuranceContribution, contribution, reading);
    if (e.refusal) return refused(InputError(std::move(*e.refusal)));
    brixo95::PensionEntry l = brixo95::read_pension_input(brixo95::kDirectInsuranceLiable, liable, reading);
    if (l.refusal) return refused(InputError(std::move(*l.refusal)));
    const std::string& paid_text = e.text;
    try {
        const std::optional<Computed> c = computed(given);
        if (!c) return answer.c_str();
        payroll::PayrollCase form = c->reading.c;
        brixo95::take_result(form, c->result);
        brixo95::DirectInsurance d;
        try {
            d = brixo95::compare_direct_insurance(brixo95::inputs_of(form), *settings, e.value, l.value != 0);
        } catch (const InputError& x) {
            brixo95::Refusal r = x.refusal();
            if (r.code == brixo95::RefusalCode::contribution) r.text = paid_text;  // quoted as given
            return refused(InputError(std::move(r)));
        }
        answer.clear();
        line("ok");
        for (const brixo95::PensionFigure& f : brixo95::pension_figures())
            line(std::string(f.name) + '\t' + brixo95::sheet_amount(d.savings.*f.member));
        line(std::string(brixo95::kEffectiveCostName) + '\t' + brixo95::sheet_amount(d.savings.effective_cost()));
        return answer.c_str();
    } catch (const InputError& e) {
        return refused(e);
    }
}

// The rows of printed table 1-10 from..to, the fields read as the table dialogue reads
// them: "ok" and the CSV `brixo95 table` writes (excel 1: `brixo95 table --excel`), or a
// refusal.
EMSCRIPTEN_KEEPALIVE const char* bx_table(const char* number, const char* from_text, const char* to_text, int excel) {
    try {
        const int n = tables::read_table_number("N", number, reading);
        const double from = tables::read_table_amount("FROM", from_text, reading);
        const double to = tables::read_table_amount("TO", to_text, reading);
        answer.clear();
        line("ok");
        table_csv(answer, tables::tax_table(n), from, to, excel != 0);
        return answer.c_str();
    } catch (const InputError& e) {
        return refused(e);
    } catch (const TooManyRows&) {
        const std::string most = std::to_string(kMostTableRows);
        return refused("TO: more than " + most + " rows", "TO", "Höchstens " + most + " Zeilen: bitte den Bereich teilen");
    }
}

// The values of the settings in the settings screens' order: "name<TAB>fund<TAB>value" a
// line (fund 0 for the fields of all funds), a name in UTF-8, a number in its shortest text.
EMSCRIPTEN_KEEPALIVE const char* bx_setting_values() {
    if (!settings) return no_settings();
    answer.clear();
    line("ok");
    for (const brixo95::SettingValue& v : brixo95::kSettingValues) {
        const std::string* text = brixo95::text_in(*settings, v);
        line(std::string(v.field->name) + '\t' + std::to_string(v.fund) + '\t' +
             (text ? cp437::to_utf8(*text) : brixo95::entry_text(*brixo95::number_in(*settings, v))));
    }
    return answer.c_str();
}

// One value of the settings typed on the page (fund 0-4 for a fund's field), entered as
// the settings screens take it: "ok", or a refusal; the settings change only when taken.
EMSCRIPTEN_KEEPALIVE const char* bx_setting(const char* name, int fund, const char* text) {
    if (!settings) return no_settings();
    const brixo95::SettingField* f = brixo95::find_setting_field(name);
    if (!f || fund < 0 || static_cast<std::size_t>(fund) >= brixo95::kFunds) return refused("no such setting", name, "");
    const brixo95::SettingValue v{f, f->per_fund() ? static_cast<std::size_t>(fund) : 0};
    std::string typed(text);
    bool in_code_page = true;
    if (f->is_text()) {
        const std::optional<std::string> cp = cp437::exact_from_utf8(typed);
        in_code_page = cp.has_value();
        if (cp) typed = *cp;
    }
    if (std::optional<brixo95::Refusal> r = brixo95::enter_setting(*settings, v, typed, reading, in_code_page)) {
        if (f->is_text()) r->text = text;
        return refused(InputError(std::move(*r)));
    }
    answer.clear();
    line("ok");
    return answer.c_str();
}

}  // extern "C"
