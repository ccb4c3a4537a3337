/*
 * Turns texts into numbers and whole cases, and names the columns they come from. read_entry()
 * reads one text into a value or a Refusal; read_pension_input() and read_case() build on it and
 * add the rule of the input, read_case() through settle_case_inputs() once all fields are in.
 * Headings are matched after folding case, umlauts and separators. The tables of results and
 * pension figures are constants handed out as spans, and the folded input names are made at first
 * use and not changed afterwards.
 */
#include "payroll/schema.h"

#include <array>
#include <charconv>
#include <limits>

#include "payroll/case_inputs.h"
#include "payroll/form_case.h"
#include "payroll/law.h"
#include "payroll/number_entry.h"
#include "payroll/shown_text.h"

namespace brixo95 {

using payroll::CaseInput;
using payroll::case_inputs;
using payroll::find_case_input;

// read_pension_input() recognises this input by its address, so callers must pass this very
// object; a copy would be checked as an ordinary input. Step 0 in the rule means a range without
// steps.
constinit const PensionInput kDirectInsuranceContribution{"direct_insurance_contribution", "DM per pay period",
                                                         {0, payroll::law::kDirektversicherungCap, 0}, {11, 7}};

namespace {

// Only space and tab count as blanks. A line break stays in the text and makes read_entry refuse
// it as not_a_number.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Copied out at compile time. Were more results shown than kShownResultCount allows, the write
// past the array's end would be an error in the constant expression and stop the build.
constexpr std::array<ResultField, kShownResultCount> kShownResults = [] {
    std::array<ResultField, kShownResultCount> out{};
    std::size_t n = 0;
    for (const ResultField& f : kResultTable)
        if (!f.on_request) out[n++] = f;
    return out;
}();

using S = Savings;
// Each name is paired with a pointer to the member of Savings that holds the figure, so a reader
// can loop over the figures. The 8 has to move with the list: too small does not compile, too
// large leaves an empty entry at the end.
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

// Takes blanks from the two ends only, for showing the text again; read_entry also drops those in
// the middle. The result is a copy and does not depend on the view passed in.
std::string trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a German number's whole part groups its digits by points correctly: one to three
// digits, then groups of three, each after a point ("-1.234.567").
bool grouped_in_threes(std::string_view whole) {
    if (!whole.empty() && whole.front() == '-') whole.remove_prefix(1);
    std::size_t group = 0, groups = 0;
    for (char c : whole) {
        if (c == '.') {
            // Judges the group a point has just closed. In "1.23.456" the second point closes
            // "23", a later group without three digits; "1234.567" fails at its first group of
            // four, ".567" at an empty one.
            if (group == 0 || (groups > 0 && group != 3) || (groups == 0 && group > 3)) return false;
            ++groups;
            group = 0;
        } else if (is_digit(c)) {
            ++group;
        } else {
            return false;
        }
    }
    // No point follows the last group, so it is tested here: "4.5" ends with a group of one and
    // fails. Without any point every length is right, and "1234" passes.
    return groups == 0 || group == 3;
}

// "4.000" or "-80.000": digits, one point, exactly three digits after it.
bool three_places_after_a_point(std::string_view t) {
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    const std::size_t at = t.find('.');
    // The point and three digits make four characters: in "4.000" the point is at 1 and 5 - 1 = 4.
    // With several points the first is measured, so "1.234.567" gives 8 and is not taken. A text
    // beginning with the point, such as ".500", cannot mean a thousand.
    if (at == std::string_view::npos || at == 0 || t.size() - at != 4) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (i != at && !is_digit(t[i])) return false;
    return true;
}

}  // namespace

// The order of the steps decides which refusal a text with several faults gets: German grouping
// first, then characters, width and the field check, and ambiguity last. A text of nothing but
// blanks is neither a value nor a refusal; `given` stays false and the caller decides whether that
// matters.
Entry read_entry(std::string_view raw, const EntryLimits& limits, std::string_view input, NumberReading reading) {
    Entry e;
    std::string text;
    bool digit = false;
    for (char c : raw) {
        if (is_blank(c)) continue;  // the form reads its cells without the blanks
        digit = digit || is_digit(c);
        text += c;
    }
    if (text.empty()) return e;
    e.given = true;
    const bool numeric = number_characters_only(raw);
    // Returns a copy of e, so e.given must be set before. The refusal keeps the raw text, not the
    // rewritten one, so that users see what they typed.
    auto refusal = [&](RefusalCode code) {
        e.refusal = Refusal(code, input, raw);
        return e;
    };
    // Only texts that could be numbers come in; "abc.d" is left for not_a_number below. "1.234,56"
    // has the whole part "1.234", which is grouped correctly, and becomes "1234,56" and later
    // "1234.56".
    if (numeric && digit && reading == NumberReading::german && text.find('.') != std::string::npos) {
        const std::size_t comma = text.find(',');
        const std::string_view whole = std::string_view(text).substr(0, comma);
        // A point after the comma, as in "1,234.5", is refused first, since the grouping test sees
        // only the part before the comma.
        if (comma != std::string::npos && text.find('.', comma) != std::string::npos) return refusal(RefusalCode::german_number);
        if (!grouped_in_threes(whole)) return refusal(RefusalCode::german_number);
        // `whole` looks into text, so the points may go only after its last use.
        std::erase(text, '.');
    }
    // Has to be noted before the commas become points. Otherwise "4,000", which plainly means
    // four, would look the same as the ambiguous "4.000" further down.
    const bool point_given = text.find(',') == std::string::npos;
    for (char& c : text)
        if (c == ',') c = '.';  // the form takes a comma as the point
    // Run before the width test, though it is acted on after it, so that each refusal below can
    // carry the fault for the German wording.
    const EntryFault fault = numeric ? check_number_entry(text, limits.integer_places) : EntryFault::none;
    auto refused = [&](RefusalCode code, double limit = 0) {
        Refusal r(code, input, raw);
        r.fault = fault;
        r.limit = limit;
        e.refusal = std::move(r);
        return e;
    };
    // The second half catches texts such as "-" or ",", which hold permitted characters but no
    // digit.
    if (!numeric || !digit) return refused(RefusalCode::not_a_number);
    // Counts what is left without blanks and German grouping points: "1.234.567,89" has 12
    // characters but counts as "1234567,89", which is 10.
    if (static_cast<int>(text.size()) > limits.width) return refused(RefusalCode::too_long, limits.width);
    switch (fault) {
        case EntryFault::none: break;
        case EntryFault::two_points: return refused(RefusalCode::two_points);
        case EntryFault::misplaced_minus: return refused(RefusalCode::misplaced_minus);
        case EntryFault::too_many_places: return refused(RefusalCode::too_many_places, limits.integer_places);
    }
    // What the field takes but a German reader would read otherwise.
    if (reading == NumberReading::point && point_given && three_places_after_a_point(text))
        return refusal(RefusalCode::ambiguous_point);
    e.value = number_of_entry(text);
    return e;
}

// Writes the shortest digits that read back as the same double, with a point whatever the locale
// and with no exponent. Written this way the largest doubles need some 310 characters and the
// smallest some 330, so 512 are enough.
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

// An empty result means the contribution is accepted. The refusal carries both bounds, the fixed
// range in rule and the gross wage in limit.
std::optional<Refusal> contribution_refusal(double contribution, double gross_wage, std::string_view text) {
    if (contribution_accepted(contribution, gross_wage)) return std::nullopt;
    Refusal r(RefusalCode::contribution, kDirectInsuranceContribution.name, text);
    r.rule = kDirectInsuranceContribution.accepted;
    r.limit = gross_wage;
    return r;
}

PensionEntry read_pension_input(const PensionInput& input, std::string_view text, NumberReading reading) {
    PensionEntry out;
    out.text = trimmed(text);
    const Entry e = read_entry(text, input.entry, input.name, reading);
    if (e.refusal) {
        out.refusal = *e.refusal;
        return out;
    }
    out.value = e.value;
    // A blank text is not refused here and skips the rule.
    if (!e.given) return out;
    // No gross wage is known at this point. Infinity takes its place, so that only the fixed range
    // can refuse; the comparison with the real wage needs a call of contribution_refusal() once
    // the wage is there.
    if (&input == &kDirectInsuranceContribution)
        out.refusal = contribution_refusal(e.value, std::numeric_limits<double>::infinity(), out.text);
    else if (!input.accepted(e.value))
        out.refusal = not_accepted(input.name, out.text, input.accepted);
    return out;
}

bool is_input_name(std::string_view name) { return name == kDirectionName || find_case_input(name) != nullptr; }

std::span<const ResultField> result_fields() { return kShownResults; }

// The results shown on request follow the others, so that the shown ones begin the table.
static_assert([] {
    for (std::size_t k = 0; k < std::size(kResultTable); ++k)
        if (kResultTable[k].on_request != (k >= kShownResultCount)) return false;
    return true;
}());

std::span<const ResultField> result_fields(bool employer) {
    // Because the shown results begin the table, a result has the same index in both spans, and
    // asking for the employer's results only appends to the list.
    return employer ? std::span<const ResultField>(kResultTable) : result_fields();
}

// Makes spellings of one heading equal: "Zahl der Kinderfreibeträge" and
// "ZAHL_DER-KINDERFREIBETRAEGE" both become "zahlderkinderfreibetraege". Other characters, such as
// parentheses, stay and have to match.
std::string folded_heading(std::string_view heading) {
    std::string out;
    for (std::size_t i = 0; i < heading.size(); ++i) {
        const char c = heading[i];
        if (c == ' ' || c == '\t' || c == '-' || c == '_' || c == '.' || c == '/') continue;
        // The character literal matters: where char is signed, c is negative for this byte and
        // would never equal the integer 0xC3.
        if (c == '\xC3' && i + 1 < heading.size()) {
            // Ä Ö Ü ä ö ü ß in UTF-8
            switch (heading[i + 1]) {
                // `continue` goes on with the for loop, not the switch, and ++i steps over the
                // second byte. Any other letter after C3 leaves through default and is copied byte
                // by byte.
                case '\x84': case '\xA4': out += "ae"; ++i; continue;
                case '\x96': case '\xB6': out += "oe"; ++i; continue;
                case '\x9C': case '\xBC': out += "ue"; ++i; continue;
                case '\x9F': out += "ss"; ++i; continue;
                default: break;
            }
        }
        // Lowers A to Z by hand, so the result does not depend on the locale.
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

namespace {

// Calls `each` for every part of a list such as "Kinder|Anzahl Kinder". The parts are views into
// the list and are not copied. An empty list gives no call.
template <class Each>
void each_name(std::string_view names, Each each) {
    while (!names.empty()) {
        const std::size_t bar = names.find('|');
        each(names.substr(0, bar));
        // The last name has no bar after it. Without this break, npos + 1 would wrap to 0, nothing
        // would be removed and the loop would not end.
        if (bar == std::string_view::npos) break;
        names.remove_prefix(bar + 1);
    }
}

// Every input's German names folded, with the input's name; made once, as a header may have
// many thousand columns.
const std::vector<std::pair<std::string, const char*>>& folded_input_names() {
    // A local static is initialised once even if several threads arrive together, and the
    // reference returned stays valid until the program ends. Only the folded text is owned; the
    // input's name is a pointer to the input table's own string.
    static const std::vector<std::pair<std::string, const char*>> names = [] {
        std::vector<std::pair<std::string, const char*>> out;
        each_name(kDirectionNames, [&](std::string_view n) { out.emplace_back(folded_heading(n), kDirectionName); });
        for (const CaseInput& in : case_inputs())
            each_name(in.names, [&](std::string_view n) { out.emplace_back(folded_heading(n), in.name); });
        return out;
    }();
    return names;
}

// These headings are familiar ones whose values have another form than the input needs.
// other_form_refusal() answers them with advice instead of reading a denomination as 0 or 1.
constexpr const char* kDenominationNames = "Konfession|Religion|Religionszugehörigkeit|Kirche";
constexpr const char* kChildrenNames = "Kinder|Anzahl Kinder|Kinderzahl|Zahl der Kinder";

}  // namespace

bool heading_is(std::string_view heading, std::string_view names) {
    const std::string f = folded_heading(heading);
    bool is = false;
    // A heading of separators only, such as "--", folds to nothing and must match no name, hence
    // the test for empty. each_name() cannot stop early, so the result is gathered with `or`.
    each_name(names, [&](std::string_view n) { is = is || (!f.empty() && folded_heading(n) == f); });
    return is;
}

// Tries the inputs' own names exactly as written, then the German names folded. An own name in
// other capitals is therefore found only if a German name folds to the same text. If two inputs
// shared a folded name the first would win, with the direction ahead of the others. An unknown
// heading gives nullptr.
const char* input_of_heading(std::string_view heading) {
    if (heading == kDirectionName) return kDirectionName;
    if (const CaseInput* in = find_case_input(heading)) return in->name;
    const std::string f = folded_heading(heading);
    for (const auto& [name, input] : folded_input_names())
        if (name == f) return input;
    return nullptr;
}

std::optional<Refusal> other_form_refusal(std::string_view heading) {
    // The refusal names the input that should be given instead, and its text is the column's
    // heading; the wording is chosen by that input's name.
    if (heading_is(heading, kDenominationNames)) return Refusal(RefusalCode::column_means_other, "church_taxable", heading);
    if (heading_is(heading, kChildrenNames)) return Refusal(RefusalCode::column_means_other, "child_allowances", heading);
    return std::nullopt;
}

std::span<const PensionFigure> pension_figures() { return kPensionFigures; }

namespace {

// A German 0-or-1 input's ja and nein as 1 and 0.
std::string_view german_flag(const NamedText& f, const CaseInput& in) {
    // Only inputs with the range 0 to 1 in a German text are translated. Elsewhere "ja" goes on
    // unchanged, and read_entry refuses it as not_a_number.
    if (f.reading != NumberReading::german || in.accepted.min != 0 || in.accepted.max != 1) return f.text;
    std::string t = trimmed(f.text);
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // t is used for comparing only, as a view into it would not outlive the function. Text that is
    // neither word goes on as given, so a refusal quotes the user's own spelling.
    return t == "ja" ? "1" : t == "nein" ? "0" : f.text;
}

}  // namespace

// Collects all errors instead of stopping at the first, in this order: direction, unreadable
// texts, values the rules refuse, missing inputs. The case is returned in any event, so a caller
// has to look at errors before using it.
CaseReading read_case(std::span<const NamedText> fields) {
    CaseReading out;
    payroll::PayrollCase& c = out.c;
    for (const NamedText& f : fields) {
        if (f.name != kDirectionName) continue;
        const std::string d = trimmed(f.text);
        // Compared as text, so " 1 " counts but "1.0" is refused. A blank direction leaves the one
        // the case starts with.
        if (d == "1") c.direction = Direction::net_to_gross;
        else if (!d.empty() && d != "0") out.errors.emplace_back(direction_refusal(d));
    }

    const std::span<const CaseInput> inputs = case_inputs();
    // Indexed like case_inputs(), by the distance of the found input from the start of the span.
    // The pointers lead into `fields`, which must stay alive during the call.
    std::vector<const NamedText*> given(inputs.size(), nullptr);
    // Kept apart from `given` so that one mistake makes one error: "abc" as gross_wage is
    // unreadable, but it was entered and is not reported as missing too.
    std::vector<bool> entered(inputs.size(), false);  // given, if refused
    for (const NamedText& f : fields) {
        const CaseInput* in = find_case_input(f.name);
        // Names that are no input are passed over without an error; a caller that wants to refuse
        // them has is_input_name() and no_input_refusal().
        if (!in) continue;
        const Entry e = read_entry(german_flag(f, *in), in->entry, in->name, f.reading);
        entered[static_cast<std::size_t>(in - inputs.data())] = e.given;
        if (e.refusal) out.errors.emplace_back(*e.refusal);
        if (!e.given || e.refusal) continue;
        // Only a value that was read is stored; a blank or unreadable field leaves the member as
        // it was.
        c.*in->member = e.value;
        given[static_cast<std::size_t>(in - inputs.data())] = &f;
    }

    // The form's tests and adjustments, field by field from the top.
    payroll::GivenInputs given_bits = 0;
    for (std::size_t k = 0; k < given.size(); ++k)
        if (given[k]) given_bits |= payroll::given_input(k);
    // Works on the whole case and may change it, so it has to wait until every field is stored.
    // The bits it returns mark the refused inputs by the same index as given_bits.
    const payroll::GivenInputs refused = payroll::settle_case_inputs(c, given_bits);
    for (std::size_t k = 0; k < given.size(); ++k) {
        if (!(refused & payroll::given_input(k))) continue;
        const CaseInput& in = inputs[k];
        // An input can be refused although no text was given for it. The message then shows the
        // value the case holds, otherwise the text as typed, such as "ja".
        out.errors.emplace_back(
            not_accepted(in.name, given[k] ? trimmed(given[k]->text) : entry_text(c.*in.member), in.accepted));
    }
    // Each required name has to be one that find_case_input() knows, since its result is used
    // without a test for null.
    for (const char* name : kRequiredInputs)
        if (!entered[static_cast<std::size_t>(find_case_input(name) - inputs.data())])
            out.errors.emplace_back(not_given(name));
    return out;
}

}  // namespace brixo95
