#include "payroll/schema.h"

#include <array>
#include <charconv>

#include "payroll/number_entry.h"
#include "payroll/shown_text.h"

namespace brixo95 {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

constexpr std::array<ResultField, kShownResultCount> kShownResults = [] {
    std::array<ResultField, kShownResultCount> out{};
    std::size_t n = 0;
    for (const ResultField& f : kResultTable)
        if (!f.on_request) out[n++] = f;
    return out;
}();

using S = payroll::Savings;
constexpr std::array<PensionFigure, 8> kPensionFigures{{
    {"direct_insurance_contribution", &S::contribution},
    {"taxes_without_direct_insurance", &S::taxes_without},
    {"taxes_with_direct_insurance", &S::taxes_with},
    {"tax_advantage", &S::tax_advantage},
    {"payout_without_direct_insurance", &S::payout_without},
    {"payout_with_direct_insurance", &S::payout_with},
    {"flat_taxes", &S::flat_taxes},
    {"payout_difference", &S::payout_difference},
}};

}  // namespace

std::string in_quotes(std::string_view text) { return "\"" + payroll::shown_text(text) + "\""; }

std::string trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

Entry read_entry(std::string_view raw, const EntryLimits& limits) {
    Entry e;
    std::string text;
    bool digit = false, numeric = true;
    for (char c : raw) {
        if (is_blank(c)) continue;  // the form reads its cells without the blanks
        if (c == ',') c = '.';      // and takes a comma as the point
        digit = digit || (c >= '0' && c <= '9');
        numeric = numeric && ((c >= '0' && c <= '9') || c == '.' || c == '-');
        text += c;
    }
    if (text.empty()) return e;
    e.given = true;
    if (!numeric || !digit) {
        e.error = in_quotes(raw) + " is not a number";
        return e;
    }
    if (static_cast<int>(text.size()) > limits.width) {
        e.error = in_quotes(raw) + " is longer than the form's field of " + std::to_string(limits.width) + " characters";
        return e;
    }
    switch (check_number_entry(text, limits.integer_places)) {
        case EntryFault::none: break;
        case EntryFault::two_points: e.error = in_quotes(raw) + " has more than one decimal point"; return e;
        case EntryFault::misplaced_minus: e.error = in_quotes(raw) + " may have one minus sign, at the start"; return e;
        case EntryFault::too_many_places:
            e.error = in_quotes(raw) + " has more than " + std::to_string(limits.integer_places) +
                      " places before the point (a minus sign counts as one)";
            return e;
    }
    e.value = number_of_entry(text);
    return e;
}

std::string entry_text(double v) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("?");
}

std::string not_accepted(std::string_view text, const Accepted& rule) {
    return in_quotes(text) + " is not accepted (" + rule.rule() + ")";
}

std::string not_given() { return "no value given (every case needs one)"; }

std::string direction_refusal(std::string_view text) {
    return in_quotes(text) + " is not accepted (0 gross to net, 1 net to gross)";
}

std::span<const ResultField> result_fields() { return kShownResults; }

std::span<const PensionFigure> pension_figures() { return kPensionFigures; }

CaseReading read_case(std::span<const NamedText> fields) {
    CaseReading out;
    payroll::PayrollCase& c = out.c;
    for (const NamedText& f : fields) {
        if (f.name != kDirectionName) continue;
        const std::string d = trimmed(f.text);
        if (d == "1") c.direction = Direction::net_to_gross;
        else if (!d.empty() && d != "0") out.errors.emplace_back(kDirectionName, direction_refusal(d));
    }

    const std::span<const CaseInput> inputs = case_inputs();
    std::vector<const NamedText*> given(inputs.size(), nullptr);
    std::vector<bool> entered(inputs.size(), false);  // given, if refused
    for (const NamedText& f : fields) {
        const CaseInput* in = find_case_input(f.name);
        if (!in) continue;
        const Entry e = read_entry(f.text, in->entry);
        entered[static_cast<std::size_t>(in - inputs.data())] = e.given;
        if (!e.error.empty()) out.errors.emplace_back(in->name, e.error);
        if (!e.given || !e.error.empty()) continue;
        c.*in->member = e.value;
        given[static_cast<std::size_t>(in - inputs.data())] = &f;
    }

    // The form's tests and adjustments, field by field from the top.
    payroll::GivenInputs given_bits = 0;
    for (std::size_t k = 0; k < given.size(); ++k)
        if (given[k]) given_bits |= payroll::given_input(k);
    const payroll::GivenInputs refused = payroll::settle_case_inputs(c, given_bits);
    for (std::size_t k = 0; k < given.size(); ++k) {
        if (!(refused & payroll::given_input(k))) continue;
        const CaseInput& in = inputs[k];
        out.errors.emplace_back(in.name, not_accepted(given[k] ? trimmed(given[k]->text) : entry_text(c.*in.member),
                                                      in.accepted));
    }
    for (const char* name : kRequiredInputs)
        if (!entered[static_cast<std::size_t>(find_case_input(name) - inputs.data())])
            out.errors.emplace_back(name, not_given());
    return out;
}

}  // namespace brixo95
