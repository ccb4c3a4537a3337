#include "records/calc_header.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "records/failure.h"
#include "records/entry.h"
#include "payroll/case_inputs.h"
#include "payroll/number_text.h"
#include "payroll/schema.h"
#include "payroll/shown_text.h"

namespace records {

namespace {

// The labels of the net pay form's fields, without their dots, for the inputs they enter.
struct Label {
    const char* label;
    const char* input;
};
constexpr Label kFormLabels[] = {
    {"Steuertabelle", "pay_period_table"},  {"Tage", "period_count"},
    {"Wochen", "period_count"},             {"Tabellenart", "table_kind"},
    {"Krankenkasse", "fund_choice"},        {"Rentenversich.pfl", "pension_insured"},
    {"Arb.l.versich.pfl", "unemployment_insured"}, {"Pflegeversich.pfl", "care_insured"},
    {"Kirchensteuerpfl", "church_taxable"}, {"Altersentl.betrag", "age_relief"},
    {"Steuerklasse", "tax_class"},          {"Kinderfreibeträge", "child_allowances"},
    {"Freibetrag", "tax_free_allowance"},   {"Versorgungsbezüge", "pension_payments"},
    {"BRUTTOLOHN", "gross_wage"},           {"NETTOLOHN", "gross_wage"},
    {"Steuerpflichtig", "taxable_wage"},    {"Sozialvers.pfl", "insurable_wage"},
    {"Abzug/Zuzahlung", "deduction_or_addition"},
};

constexpr const char* kDirection = brixo95::kDirectionName;

// A name as it is compared: lower case, without - _ . / and blanks.
std::string folded(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_' || c == '.' || c == '/' || c == ' ' || c == '\t') continue;
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

std::size_t edits(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::vector<std::string> input_names() {
    std::vector<std::string> names{kDirection};
    for (const payroll::CaseInput& in : payroll::case_inputs()) names.emplace_back(in.name);
    return names;
}

// The input a column that is none looks like; empty when it looks like none. Names and
// labels folded once: a header may have many thousand columns.
std::string resembled(const std::string& column, const std::vector<std::string>& inputs) {
    static const std::vector<std::pair<std::string, const char*>> labels = [] {
        std::vector<std::pair<std::string, const char*>> out;
        for (const Label& l : kFormLabels) out.emplace_back(folded(l.label), l.input);
        return out;
    }();
    static const std::vector<std::string> folded_inputs = [] {
        std::vector<std::string> out;
        for (const std::string& in : input_names()) out.push_back(folded(in));
        return out;
    }();
    const std::string f = folded(column);
    if (f.empty()) return {};
    for (const auto& [label, input] : labels)
        if (f == label) return input;
    for (std::size_t k = 0; k < inputs.size() && k < folded_inputs.size(); ++k) {
        const std::string& in = folded_inputs[k];
        const std::size_t longer = std::max(f.size(), in.size()), shorter = std::min(f.size(), in.size());
        if (longer - shorter <= 2 && edits(f, in) <= 2) return inputs[k];
    }
    return {};
}

}  // namespace

void refuse_look_alikes(const std::vector<std::string>& header, const std::vector<std::string>& passed) {
    const std::vector<std::string> inputs = input_names();
    const std::set<std::string> given(header.begin(), header.end());
    for (const std::string& p : passed)
        if (!given.count(p)) throw Failure("--pass " + in_quotes(p) + ": the header has no such column");
    const std::set<std::string> pass(passed.begin(), passed.end());
    std::string refused;
    for (const std::string& column : header) {
        if (pass.count(column) || std::find(inputs.begin(), inputs.end(), column) != inputs.end()) continue;
        const std::string like = resembled(column, inputs);
        if (like.empty()) continue;
        if (!refused.empty()) refused += "; ";
        refused += "the column " + in_quotes(column) + " is no input but looks like " + like + ": did you mean " +
                   like + "? (--pass " + payroll::shown_text(column) + " passes it through as it is)";
    }
    if (!refused.empty()) throw Failure(refused);
}

std::vector<std::string> defaulted_inputs(const std::vector<std::string>& input_columns) {
    const std::set<std::string> given(input_columns.begin(), input_columns.end());
    std::vector<std::string> missing;
    for (const char* required : brixo95::kRequiredInputs)
        if (!given.count(required)) missing.emplace_back(required);
    if (!missing.empty()) {
        const bool both = missing.size() > 1;
        throw Failure("the input has no " + missing.front() + (both ? " and no " + missing.back() : "") +
                      " column: every case needs " + (both ? "both" : "one"));
    }
    std::vector<std::string> out;
    if (!given.count(kDirection)) out.push_back(std::string(kDirection) + " 0");
    const payroll::PayrollCase start;
    const char* above = nullptr;  // a wage not given takes over the one above it
    for (const payroll::CaseInput& in : payroll::case_inputs()) {
        const bool wage = in.member == &payroll::PayrollCase::taxable_wage || in.member == &payroll::PayrollCase::insurable_wage;
        if (!given.count(in.name))
            out.push_back(std::string(in.name) + (wage ? std::string(" = ") + above : " " + payroll::general_text(start.*in.member, 10)));
        if (in.member == &payroll::PayrollCase::gross_wage || wage) above = in.name;
    }
    return out;
}

char delimiter_named(const std::string& name) { return name == "tab" ? '\t' : name.empty() ? ',' : name[0]; }

CsvDialect dialect_of(const CaseListOptions& o) {
    CsvDialect dialect;
    dialect.detect_delimiter = o.delimiter.empty() && !o.excel;
    dialect.delimiter = o.excel && o.delimiter.empty() ? ';' : delimiter_named(o.delimiter);
    dialect.encoding = encoding_named(o.excel && o.encoding == "utf-8" ? "cp1252" : o.encoding);
    return dialect;
}

ColumnPlan read_header(CsvReader& reader, RowBatch& head, std::vector<std::string> pass, bool euro,
                       std::ostream& err, const std::string& text_column) {
    std::vector<std::string_view> fields;
    if (!reader.read(head, 1)) throw Failure("no header: the input is empty");
    if (head.too_long(0)) throw Failure(too_long_row_reason("the header row"));
    head.fields(0, fields);
    const std::vector<std::string> header(fields.begin(), fields.end());
    std::vector<std::string> names;
    for (const std::string& name : header) names.push_back(trimmed(name));
    if (!text_column.empty() && std::find(names.begin(), names.end(), text_column) != names.end())
        pass.push_back(text_column);
    refuse_look_alikes(names, pass);
    ColumnPlan plan = plan_columns(names, euro);
    plan.names = header;
    std::vector<std::string> input_columns;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (std::find(pass.begin(), pass.end(), names[k]) != pass.end()) {
            plan.inputs[k] = nullptr;
            if (plan.direction == static_cast<int>(k)) plan.direction = -1;
        } else if (plan.inputs[k] || plan.direction == static_cast<int>(k)) {
            input_columns.push_back(names[k]);
        }
    }
    const std::vector<std::string> defaulted = defaulted_inputs(input_columns);
    if (!defaulted.empty()) {
        std::string notice = "brixo95: inputs without a column take the form's start values:";
        for (std::size_t k = 0; k < defaulted.size(); ++k) notice += (k ? ", " : " ") + defaulted[k];
        err << notice << '\n';
    }
    return plan;
}

}  // namespace records
