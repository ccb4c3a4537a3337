/*
 * Takes CSV input from its header to computed payroll rows. plan_columns runs first and ties each
 * column to a case input, to the search direction or to nothing; compute_row then reads a row's
 * fields by that plan and passes the case to compute_case. A bad header throws Failure, while a
 * refused row comes back with its error text set and its amounts zero. result_columns names the
 * output columns, and plan_columns uses the same list to find input names that would collide.
 */
#include "records/case_rows.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>
#include <set>

#include "records/amounts.h"
#include "records/failure.h"
#include "records/entry.h"
#include "records/messages.h"
#include "payroll/form_case.h"

namespace records {

namespace {

using payroll::CaseInput;

// A fund by the name the settings give it ("AOK", any case, blanks around it ignored): its
// number as text; empty for a text that names none.
std::string fund_of_name(std::string_view text, const payroll::MasterData& m) {
    auto lower = [](std::string_view s) {
        std::string out = brixo95::trimmed(s);
        for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return out;
    };
    const std::string given = lower(text);
    if (given.empty() || brixo95::number_characters_only(given)) return {};
    // The number is the place in the list counted from 1, so a match at k = 2 gives "3"; of two
    // equal names the first wins.
    for (std::size_t k = 0; k < m.fund_name.size(); ++k)
        if (lower(m.fund_name[k]) == given) return std::to_string(k + 1);
    return {};
}

}  // namespace

void add_refusal(std::string& words, const brixo95::InputError& e) {
    if (!words.empty()) words += "; ";
    words += e.field() + ": " + e.message();
}

std::optional<brixo95::InputError> search_refusal(const payroll::PayrollCase& c, const brixo95::Result& result) {
    if (result.end != brixo95::End::no_match) return std::nullopt;
    return brixo95::InputError(brixo95::no_match_refusal(c.gross_wage, result.trials));
}

bool compute_case(const brixo95::CaseReading& reading, const payroll::MasterData& m, brixo95::Result& result,
                  std::optional<brixo95::InputError>& refusal, brixo95::CaseProof* proof) {
    // With a proof, the explained case is stored first and its result copied from there, so both
    // hold the same figures. result is set even when the search is then refused.
    result = proof ? (*proof = brixo95::explain(reading, m)).result : brixo95::calculate(reading, m);
    refusal = search_refusal(reading.c, result);
    return !refusal;
}

std::vector<std::string> result_columns(bool searches, bool euro, Headings headings, bool employer) {
    const bool german = headings == Headings::german;
    std::vector<std::string> out;
    auto amount = [&](const char* name, const char* heading) {
        out.push_back(german ? heading : name);
        if (euro) out.push_back(german ? std::string(heading) + kEuroHeading : std::string(name) + "_eur");
    };
    for (const brixo95::ResultField& f : brixo95::result_fields(employer)) amount(f.name, f.heading);
    if (searches) {
        amount(kFoundGrossColumn, brixo95::kFoundGrossHeading);
        out.push_back(german ? brixo95::kTrialsHeading : kTrialsColumn);
    }
    out.push_back(german ? kErrorHeading : kErrorColumn);
    return out;
}

std::string german_error(const std::vector<brixo95::InputError>& refusals) {
    std::string out;
    for (const brixo95::InputError& e : refusals) {
        const brixo95::Refusal& r = e.refusal();
        const payroll::CaseInput* in = payroll::find_case_input(r.input);
        std::string what = in ? in->label : r.input == brixo95::kIncomeName ? brixo95::kIncomeLabel : r.input;
        const std::string words = brixo95::words(r, brixo95::Language::german);
        // The refused text joins the label only where the words don't quote it already, so it
        // isn't shown twice.
        if (!r.text.empty() && words.find(in_quotes(r.text)) == std::string::npos) what += " " + in_quotes(r.text);
        if (!out.empty()) out += "; ";
        out += what + ": " + words;
    }
    return out;
}

ColumnPlan plan_columns(std::vector<std::string> header, bool euro, const std::vector<std::string>& passed,
                        bool employer) {
    ColumnPlan plan;
    plan.employer = employer;
    std::set<std::string> seen;
    // Holds pointers into header, whose elements must stay in place until the loop ends.
    std::map<std::string_view, const std::string*> named;  // input -> the column naming it
    // Whether rows search is only known at the end of the header: refuse the search's names always.
    const std::vector<std::string> results = result_columns(true, euro, Headings::code, employer);
    const std::set<std::string> taken(results.begin(), results.end());
    bool names_input = false;
    for (std::string& name : header) {
        if (!seen.insert(name).second) throw Failure("the header names the column {1} twice", {in_quotes(name)});
        // Tested before passed is looked at, so a column that is merely passed through can't take
        // a result's name either.
        if (taken.count(name))
            throw Failure("the input has a column {1}, which is a result column", {in_quotes(name)});
        const bool pass = std::find(passed.begin(), passed.end(), name) != passed.end();
        const char* means = pass ? nullptr : brixo95::input_of_heading(name);
        // emplace leaves an existing entry alone, so on failure named[means] is still the earlier
        // column, for the message.
        if (means && !named.emplace(means, &name).second)
            throw Failure("the columns {1} and {2} both give {3}", {in_quotes(*named[means]), in_quotes(name), means});
        const CaseInput* input = means ? payroll::find_case_input(means) : nullptr;
        const bool direction = means && std::string_view(means) == kDirectionColumn;
        // The size before the push below is this column's index: a direction in the third column
        // gives 2.
        if (direction) plan.direction = static_cast<int>(plan.inputs.size());
        names_input = names_input || input || direction;
        plan.inputs.push_back(input);
    }
    if (!names_input)
        throw Failure("no header: the first row names none of the case's inputs (gross_wage, tax_class, ...)", {});
    plan.names = std::move(header);
    return plan;
}

// form is written only for a computed case, but proof is already filled when a search is refused.
// readings, where given, needs an entry for each field.
CaseRow compute_row(const ColumnPlan& plan, const std::vector<std::string_view>& fields, const payroll::MasterData& m,
                    payroll::PayrollCase* form, const std::vector<brixo95::NumberReading>* readings,
                    brixo95::CaseProof* proof) {
    CaseRow row;
    // Must come before the loop, which indexes the plan by field. This error has no entry in
    // refusals.
    if (fields.size() != plan.names.size()) {
        row.error = "the row has " + std::to_string(fields.size()) + " values, the header " +
                    std::to_string(plan.names.size());
        return row;
    }
    std::vector<brixo95::NamedText> named;
    // Declared outside the loop because text becomes a view of it, which may still be in use when
    // read_case takes named.
    std::string fund;  // a fund given by its name: its number
    for (std::size_t col = 0; col < fields.size(); ++col) {
        const brixo95::NumberReading reading = readings ? (*readings)[col] : plan.reading;
        std::string_view text = fields[col];
        // A name is looked up only under the German reading; one that matches no fund goes on
        // unchanged for read_case to judge.
        if (plan.inputs[col] && plan.inputs[col]->member == &payroll::PayrollCase::fund_choice &&
            reading == brixo95::NumberReading::german && !(fund = fund_of_name(text, m)).empty())
            text = fund;
        if (plan.inputs[col]) named.push_back({plan.inputs[col]->name, text, reading});
        else if (static_cast<int>(col) == plan.direction) named.push_back({kDirectionColumn, fields[col], reading});
    }
    const brixo95::CaseReading reading = brixo95::read_case(named);
    for (const brixo95::InputError& e : reading.errors) add_refusal(row.error, e);
    if (!row.error.empty()) {
        row.refusals = reading.errors;
        return row;
    }

    brixo95::Result result;
    std::optional<brixo95::InputError> refused;
    if (!compute_case(reading, m, result, refused, proof)) {
        row.refusals.push_back(std::move(*refused));
        row.error = row.refusals.back().what();
        return row;
    }
    if (reading.c.direction == payroll::Direction::net_to_gross) {
        row.found_gross = result.found_gross;
        row.trials = result.trials;
    }
    if (form) {
        *form = reading.c;
        brixo95::take_result(*form, result);
    }
    const auto results = brixo95::result_fields(true);
    // The employer's figures are filled whatever plan.employer says; k follows the order of
    // result_fields(true), which code reading amounts must use as well.
    for (std::size_t k = 0; k < results.size(); ++k) row.amounts[k] = result.*results[k].member;
    return row;
}

}  // namespace records
