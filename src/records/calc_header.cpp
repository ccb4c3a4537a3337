/*
 * Checks a case list's header before any case is computed and plans what each column is for.
 * read_header() trims the names, has refuse_look_alikes() reject near misses, plans the columns
 * and passes the inputs found to defaulted_inputs(), which insists on the required ones and lists
 * what the others fall back to. The refusal comes first, so that a misspelt required column is
 * reported as such and not as missing. Every objection is thrown as a Failure. dialect_of()
 * separately turns the list options into the reader's settings.
 */
#include "records/calc_header.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "records/failure.h"
#include "records/entry.h"
#include "records/messages.h"
#include "payroll/case_inputs.h"
#include "payroll/number_text.h"
#include "payroll/schema.h"
#include "payroll/shown_text.h"

namespace records {

namespace {

// The form's label of the gross wage in net to gross, which names no input: the column of
// a wanted net wage is gross_wage with direction 1.
constexpr const char* kNetWageLabel = "NETTOLOHN";

// Kept apart from payroll::case_inputs(): input_names() puts it in front, and the plan holds its
// column in a field of its own.
constexpr const char* kDirection = brixo95::kDirectionName;

// The edit distance (insert, delete, replace) in a single row: after round i, row[j] is the
// distance between the first i characters of a and the first j of b.
std::size_t edits(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            // Here row[j] is still the previous round's value, row[j - 1] already this round's,
            // and diagonal the previous round's row[j - 1], saved before it was overwritten.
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

// The input a column that is none looks like; empty when it looks like none. Names folded
// once: a header may have many thousand columns.
std::string resembled(const std::string& column, const std::vector<std::string>& inputs) {
    // Built once from input_names(). Entry k is paired with inputs[k] below, so the caller's list
    // must come from input_names() too, in the same order.
    static const std::vector<std::string> folded_inputs = [] {
        std::vector<std::string> out;
        for (const std::string& in : input_names()) out.push_back(brixo95::folded_heading(in));
        return out;
    }();
    const std::string f = brixo95::folded_heading(column);
    if (f.empty()) return {};
    if (brixo95::heading_is(column, kNetWageLabel)) return "gross_wage";
    for (std::size_t k = 0; k < inputs.size() && k < folded_inputs.size(); ++k) {
        const std::string& in = folded_inputs[k];
        const std::size_t longer = std::max(f.size(), in.size()), shorter = std::min(f.size(), in.size());
        // The distance is at least the difference in length, so most pairs are settled without
        // computing it.
        if (longer - shorter <= 2 && edits(f, in) <= 2) return inputs[k];
    }
    return {};
}

}  // namespace

void refuse_look_alikes(const std::vector<std::string>& header, const std::vector<std::string>& passed) {
    const std::vector<std::string> inputs = input_names();
    const std::set<std::string> given(header.begin(), header.end());
    // A name to pass that the header lacks is an error, as a typing mistake there would otherwise
    // go unnoticed.
    for (const std::string& p : passed)
        if (!given.count(p)) throw Failure("--pass {1}: the header has no such column", {in_quotes(p)});
    const std::set<std::string> pass(passed.begin(), passed.end());
    std::string refused;
    for (const std::string& column : header) {
        // Real inputs are skipped before the comparison, because each would match its own name
        // with zero edits.
        if (pass.count(column) || brixo95::input_of_heading(column)) continue;
        if (const std::optional<brixo95::Refusal> other = brixo95::other_form_refusal(column)) {
            if (!refused.empty()) refused += "; ";
            refused += brixo95::words(*other, message_language()) +
                       tr(" (--pass {1} passes it through as it is)", {payroll::shown_text(column)});
            continue;
        }
        const std::string like = resembled(column, inputs);
        if (like.empty()) continue;
        if (!refused.empty()) refused += "; ";
        refused += tr("the column {1} is no input but looks like {2}: did you mean {2}?", {in_quotes(column), like}) +
                   tr(" (--pass {1} passes it through as it is)", {payroll::shown_text(column)});
    }
    // Thrown after the loop, so that one message names every refused column.
    if (!refused.empty()) throw Failure(refused);
}

std::vector<std::string> defaulted_inputs(const std::vector<std::string>& input_columns) {
    const std::set<std::string> given(input_columns.begin(), input_columns.end());
    std::vector<std::string> missing;
    for (const char* required : brixo95::kRequiredInputs)
        if (!given.count(required)) missing.emplace_back(required);
    if (!missing.empty()) {
        const bool both = missing.size() > 1;
        throw Failure(both ? message("the input has no {1} and no {2} column: every case needs both", {missing.front(), missing.back()})
                           : message("the input has no {1} column: every case needs one", {missing.front()}));
    }
    std::vector<std::string> out;
    if (!given.count(kDirection)) out.push_back(std::string(kDirection) + " 0");
    // A default-constructed case supplies the start values reported here.
    const payroll::PayrollCase start;
    const char* above = nullptr;  // a wage not given takes over the one above it
    for (const payroll::CaseInput& in : payroll::case_inputs()) {
        const bool wage = in.member == &payroll::PayrollCase::taxable_wage || in.member == &payroll::PayrollCase::insurable_wage;
        if (!given.count(in.name))
            out.push_back(std::string(in.name) + (wage ? std::string(" = ") + above : " " + payroll::general_text(start.*in.member, 10)));
        // Moves on even when the wage has no column, so the wages chain: each missing one names
        // the wage before it. case_inputs() must list gross_wage ahead of the other two, since
        // above is null until then.
        if (in.member == &payroll::PayrollCase::gross_wage || wage) above = in.name;
    }
    return out;
}

// Apart from "tab" only the first character counts; an empty name gives a comma.
char delimiter_named(const std::string& name) { return name == "tab" ? '\t' : name.empty() ? ',' : name[0]; }

CsvDialect dialect_of(const CaseListOptions& o) {
    CsvDialect dialect;
    dialect.detect_delimiter = o.delimiter.empty() && !o.excel;
    // A delimiter given by name wins over excel's semicolon. With neither, the comma is only the
    // starting value and detection is on.
    dialect.delimiter = o.excel && o.delimiter.empty() ? ';' : delimiter_named(o.delimiter);
    // Under excel "utf-8", which is also the default, becomes cp1252; any other encoding stands.
    dialect.encoding = encoding_named(o.excel && o.encoding == "utf-8" ? "cp1252" : o.encoding);
    return dialect;
}

ColumnPlan read_header(CsvReader& reader, RowBatch& head, std::vector<std::string> pass, bool euro,
                       std::ostream& err, const std::string& text_column, bool employer) {
    std::vector<std::string_view> fields;
    // The batch may come back with more rows than the header; calculate() takes those over from
    // head.
    if (!reader.read(head, 1)) throw Failure("no header: the input is empty", {});
    if (head.too_long(0)) throw Failure(too_long_row_reason(true));
    head.fields(0, fields);
    const std::vector<std::string> header(fields.begin(), fields.end());
    std::vector<std::string> names;
    for (const std::string& name : header) names.push_back(trimmed(name));
    // Added only if the header has it, as refuse_look_alikes() throws for a passed name that is
    // not there.
    if (!text_column.empty() && std::find(names.begin(), names.end(), text_column) != names.end())
        pass.push_back(text_column);
    refuse_look_alikes(names, pass);
    ColumnPlan plan = plan_columns(names, euro, pass, employer);
    plan.names = header;
    std::vector<std::string> input_columns;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Collected under the inputs' own names, not the header's spelling, because
        // defaulted_inputs() compares with those.
        if (plan.inputs[k]) input_columns.emplace_back(plan.inputs[k]->name);
        else if (plan.direction == static_cast<int>(k)) input_columns.emplace_back(kDirection);
    }
    const std::vector<std::string> defaulted = defaulted_inputs(input_columns);
    if (!defaulted.empty()) {
        std::string notice = std::string("brixo95: ") + tr("inputs without a column take the form's start values:");
        for (std::size_t k = 0; k < defaulted.size(); ++k) notice += (k ? ", " : " ") + defaulted[k];
        err << notice << '\n';
    }
    return plan;
}

}  // namespace records
