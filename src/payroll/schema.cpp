#include "payroll/schema.h"

#include <array>
#include <charconv>

#include "payroll/case_inputs.h"
#include "payroll/form_case.h"
#include "payroll/law.h"
#include "payroll/number_entry.h"
#include "payroll/shown_text.h"

namespace brixo95 {

using payroll::CaseInput;
using payroll::case_inputs;
using payroll::find_case_input;

constinit const PensionInput kDirectInsuranceContribution{"direct_insurance_contribution", "DM per pay period",
                                                         {0, payroll::law::kDirektversicherungCap, 0}, {11, 7}};

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

constexpr std::array<ResultField, kShownResultCount> kShownResults = [] {
    std::array<ResultField, kShownResultCount> out{};
    std::size_t n = 0;
    for (const ResultField& f : kResultTable)
        if (!f.on_request) out[n++] = f;
    return out;
}();

using S = Savings;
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

Entry read_entry(std::string_view raw, const EntryLimits& limits, std::string_view input) {
    Entry e;
    std::string text;
    bool digit = false;
    for (char c : raw) {
        if (is_blank(c)) continue;  // the form reads its cells without the blanks
        if (c == ',') c = '.';      // and takes a comma as the point
        digit = digit || (c >= '0' && c <= '9');
        text += c;
    }
    if (text.empty()) return e;
    e.given = true;
    const bool numeric = number_characters_only(raw);
    const EntryFault fault = numeric ? check_number_entry(text, limits.integer_places) : EntryFault::none;
    auto refused = [&](RefusalCode code, double limit = 0) {
        Refusal r(code, input, raw);
        r.fault = fault;
        r.limit = limit;
        e.refusal = std::move(r);
        return e;
    };
    if (!numeric || !digit) return refused(RefusalCode::not_a_number);
    if (static_cast<int>(text.size()) > limits.width) return refused(RefusalCode::too_long, limits.width);
    switch (fault) {
        case EntryFault::none: break;
        case EntryFault::two_points: return refused(RefusalCode::two_points);
        case EntryFault::misplaced_minus: return refused(RefusalCode::misplaced_minus);
        case EntryFault::too_many_places: return refused(RefusalCode::too_many_places, limits.integer_places);
    }
    e.value = number_of_entry(text);
    return e;
}

std::string entry_text(double v) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("?");
}

Refusal not_accepted(std::string_view input, std::string_view text, const Accepted& rule) {
    Refusal r(RefusalCode::not_accepted, input, text);
    r.rule = rule;
    return r;
}

Refusal not_given(std::string_view input) { return {RefusalCode::not_given, input}; }

Refusal direction_refusal(std::string_view text) {
    return {RefusalCode::direction, kDirectionName, text};
}

Refusal no_input_refusal(std::string_view name) { return {RefusalCode::no_input, name}; }

std::optional<Refusal> contribution_refusal(double contribution, double gross_wage, std::string_view text) {
    if (contribution_accepted(contribution, gross_wage)) return std::nullopt;
    Refusal r(RefusalCode::contribution, kDirectInsuranceContribution.name, text);
    r.rule = kDirectInsuranceContribution.accepted;
    r.limit = gross_wage;
    return r;
}

bool is_input_name(std::string_view name) { return name == kDirectionName || find_case_input(name) != nullptr; }

std::span<const ResultField> result_fields() { return kShownResults; }

std::span<const PensionFigure> pension_figures() { return kPensionFigures; }

CaseReading read_case(std::span<const NamedText> fields) {
    CaseReading out;
    payroll::PayrollCase& c = out.c;
    for (const NamedText& f : fields) {
        if (f.name != kDirectionName) continue;
        const std::string d = trimmed(f.text);
        if (d == "1") c.direction = Direction::net_to_gross;
        else if (!d.empty() && d != "0") out.errors.emplace_back(direction_refusal(d));
    }

    const std::span<const CaseInput> inputs = case_inputs();
    std::vector<const NamedText*> given(inputs.size(), nullptr);
    std::vector<bool> entered(inputs.size(), false);  // given, if refused
    for (const NamedText& f : fields) {
        const CaseInput* in = find_case_input(f.name);
        if (!in) continue;
        const Entry e = read_entry(f.text, in->entry, in->name);
        entered[static_cast<std::size_t>(in - inputs.data())] = e.given;
        if (e.refusal) out.errors.emplace_back(*e.refusal);
        if (!e.given || e.refusal) continue;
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
        out.errors.emplace_back(
            not_accepted(in.name, given[k] ? trimmed(given[k]->text) : entry_text(c.*in.member), in.accepted));
    }
    for (const char* name : kRequiredInputs)
        if (!entered[static_cast<std::size_t>(find_case_input(name) - inputs.data())])
            out.errors.emplace_back(not_given(name));
    return out;
}

}  // namespace brixo95
