// The proof of a calculation: the recorder the calculation writes its steps into, the
// evaluator that checks them, and their German text.
#include "payroll/proof.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "payroll/amount_text.h"
#include "payroll/case_inputs.h"
#include "payroll/law.h"
#include "payroll/schema.h"
#include "payroll/setting_fields.h"
#include "payroll/trace.h"

namespace payroll::trace {

using brixo95::Operand;
using brixo95::Operation;
using brixo95::Step;

namespace {

// Inputs that are counts, not DM.
bool is_count_input(std::string_view name) {
    // operand() takes an input that is not listed here as DM and shows it with at least two
    // decimals, so a new input that is a count or a switch has to be added.
    return name == "child_allowances" || name == "period_count" || name == "tax_class" || name == "table_kind" ||
           name == "fund_choice" || name == "pay_period_table" || name == "pension_insured" ||
           name == "unemployment_insured" || name == "care_insured" || name == "church_taxable" ||
           name == "age_relief";
}

// The default is the reverse of the inputs': a setting not named here is shown as a plain number.
bool is_amount_setting(std::string_view name) { return name == "chamber_threshold" || name == "chamber_max"; }

}  // namespace

// An argument is kept as an index into its step: zero or more is an operand, a negative one is the
// complement of an operation's index, so -1 is operation 0 and -2 operation 1. The step is taken
// from the first argument, so the list must not be empty, and all arguments must belong to that
// one step, as an index means nothing in another.
Value record(OpKind kind, std::initializer_list<Value> args, double result) {
    Step* step = args.begin()->step;
    Operation op{kind, {}, result};
    for (const Value& a : args) op.args.push_back(a.arg);
    step->operations.push_back(std::move(op));
    return {result, ~static_cast<int>(step->operations.size() - 1), step};
}

// Stores the operand and decides whether it is shown as an amount, which means at least two
// decimals in the rule's text. The value comes from the caller and is not compared here;
// check_proof does that later.
Value TraceStep::operand(SourceKind kind, std::string name, double v) {
    bool amount = false;
    if (kind == SourceKind::law || kind == SourceKind::own) {
        // The program's own figures stand in the same table as the law's, so both kinds are looked
        // up. The unit must be exactly "DM": zero_zone_to is shown as 5.616,00, while tariff_step
        // with its unit "DM step" stays 54.
        const law::Figure* f = law::find_figure(name);
        amount = f && f->unit == "DM";
    } else if (kind == SourceKind::input) {
        amount = !is_count_input(name);
    } else if (kind == SourceKind::setting) {
        amount = is_amount_setting(name);
    } else if (kind == SourceKind::step) {
        // A step's result passes its amount flag on to the steps that use it. The name must be the
        // full one, with the scope's prefix.
        const Step* s = trace_.find(name);
        amount = s && s->amount;
    }
    // The name is moved away here, so the lookups above have to come first.
    step_.operands.push_back({kind, std::move(name), v, amount});
    return {v, static_cast<int>(step_.operands.size() - 1), &step_};
}

// Looks for the step under the current scope's prefix and records its full name. Without such a
// step the bare name is recorded, which lets a scope refer to steps recorded outside it.
Value TraceStep::ref(double v, const char* name) {
    const Step* s = trace_.find(trace_.prefix() + name);
    return operand(SourceKind::step, s ? s->name : std::string(name), v);
}

// Records a zone the caller has already chosen. evaluate() works it out again from x and the
// bounds, so these must come in the order b0, b1, b2, b3 of zone_of.
Value TraceStep::zone(Value x, std::initializer_list<Value> bounds, double zone) {
    Operation op{OpKind::zone, {x.arg}, zone};
    for (const Value& b : bounds) op.args.push_back(b.arg);
    step_.operations.push_back(std::move(op));
    return {zone, ~static_cast<int>(step_.operations.size() - 1), &step_};
}

// Notes add up, so a step can be given several, before or after its value is set.
void TraceStep::note(std::string_view text) {
    if (!step_.note.empty()) step_.note += "; ";
    step_.note += text;
}

// Appends the step at once, with the group and prefixes in force now; its operands, operations and
// value are filled in through the returned TraceStep.
TraceStep Trace::step(const char* name, const char* label, Source source, bool amount) {
    Step s;
    s.group = group_;
    s.name = name_prefix_ + name;
    s.label = label_prefix_ + label;
    s.amount = amount;
    s.source_kind = source.kind;
    s.source = source.name;
    proof_.steps.push_back(std::move(s));
    return TraceStep(*this, proof_.steps.back());
}

// Searches from the newest step back, so a name recorded more than once means its latest step. The
// step still being recorded is already in the list.
const Step* Trace::find(const std::string& name) const {
    for (auto it = proof_.steps.rbegin(); it != proof_.steps.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

// Extends both prefixes for the life of the scope. The old ones are moved into the scope and the
// new ones built from them, so nested scopes join their names; they must end in reverse order for
// the prefixes to come back right.
Trace::Scope::Scope(Trace& t, std::string name, std::string label)
    : t_(t), name_(std::move(t.name_prefix_)), label_(std::move(t.label_prefix_)) {
    t_.name_prefix_ = name_ + name;
    t_.label_prefix_ = label_ + label;
}

Trace::Scope::~Scope() {
    t_.name_prefix_ = std::move(name_);
    t_.label_prefix_ = std::move(label_);
}

// Starts a pass afresh: the steps after the first kept_ ones are dropped, so the trials of a
// search don't pile up. The inputs are replaced along with them, because the input operands of the
// new steps are compared with these values.
void Trace::begin_pass(std::vector<brixo95::ProofInput> inputs) {
    proof_.steps.resize(kept_);
    proof_.inputs = std::move(inputs);
}

// Closes the proof of a search with its match, its trials and the wage found. Each entry of
// trials_ is a gross wage and its net; at least one must be there, since the last one is read.
void Trace::search_end(int trials, bool matched) {
    group("Suche des Bruttolohns");
    {
        auto s = step("search_match", "Nettolohn auf Zehntelpfennig abgeschnitten", own("search_match_decimals"));
        const auto net = s.ref(trials_.back().second, "net_wage");
        const auto decimals = s.own(law::kSearchMatchDecimals, "search_match_decimals");
        // Cuts to three decimals: a net of 2500.0625 becomes 2500062.5, then 2500062, then
        // 2500.062.
        s.done(s.floor(decimals * net) / decimals);
        s.note(matched ? "gleich dem gewünschten Nettolohn, ebenso abgeschnitten" : "kein Bruttolohn trifft ihn");
    }
    {
        auto s = step("trials", "Versuche", own(), false);
        std::string last = "zuletzt:";
        // Only the last three trials are written out: of 55 these are numbers 53 to 55. The
        // comparison keeps the unsigned difference from wrapping when there are fewer than three.
        const std::size_t from = trials_.size() > 3 ? trials_.size() - 3 : 0;
        for (std::size_t k = from; k < trials_.size(); ++k)
            last += " Versuch " + std::to_string(k + 1) + ": brutto " + brixo95::german_number(trials_[k].first, 2) +
                    ", netto " + brixo95::german_number(trials_[k].second, 2) + (k + 1 < trials_.size() ? ";" : "");
        s.note(last);
        s.done(s.constant(trials));
    }
    auto s = step("found_gross", matched ? "gefundener Bruttolohn" : "Bruttolohn des letzten Versuchs", own());
    // check_proof compares this operand with the proof's input gross_wage, so the inputs of the
    // latest begin_pass must be those of the last trial.
    s.done(s.input(trials_.back().first, "gross_wage"));
}

}  // namespace payroll::trace

namespace brixo95 {

namespace {

// Stricter than ==: 0 and -0 differ, and a NaN equals a NaN of the same bits, so a step that gives
// NaN can still be compared.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The zone of x by the bounds b0 < x < b1 (1), b2 < x < b3 (2), x >= b3 (3); later wins.
double zone_of(double x, double b0, double b1, double b2, double b3) {
    // The tests run from the top zone down, which is how the later zone wins. With the bounds 10,
    // 20, 19 and 50, an x of 19.5 lies in zones 1 and 2 and gets 2; an x of 10 gets 0, as the
    // lower bounds of zones 1 and 2 are exclusive.
    if (x >= b3) return 3;
    if (b2 < x && x < b3) return 2;
    if (b0 < x && x < b1) return 1;
    return 0;
}

double step_top_of(double a, double offset, double step, double decimals) {
    // With offset 55.99, step 54 and decimals 100000, an amount of 1000 gives 17.48166, so k
    // becomes 18 and the result 1027.99. An amount of 55.99 gives exactly 0 and stays. An amount
    // of 0 gives -1.03686, k becomes -1 and the result 1.99.
    double k = std::floor(decimals * ((a - offset) / step)) / decimals;
    return offset + step * (k == std::floor(k) ? k : std::floor(k) + 1);
}

}  // namespace

// Works one operation out again. check_proof compares the result bit for bit with the recorded
// one, so each formula must keep its order of operations; an algebraically equal form can differ
// in the last bit.
double evaluate(OpKind kind, const std::vector<double>& a) {
    // A missing argument reads as NaN instead of running past the end of the list.
    const auto arg = [&](std::size_t k) { return k < a.size() ? a[k] : NAN; };
    switch (kind) {
        case OpKind::product: return arg(0) * arg(1);
        case OpKind::quotient: return arg(0) / arg(1);
        case OpKind::sum: return arg(0) + arg(1);
        case OpKind::difference: return arg(0) - arg(1);
        // On a tie, or when either side is NaN, the first argument is returned; the same holds for
        // max. This shows in the bits when 0 meets -0.
        case OpKind::min: return arg(1) < arg(0) ? arg(1) : arg(0);
        case OpKind::max: return arg(0) < arg(1) ? arg(1) : arg(0);
        // Turns -0 into 0 as well, while NaN passes through.
        case OpKind::positive_part: return arg(0) <= 0 ? 0 : arg(0);
        case OpKind::floor: return std::floor(arg(0));
        // Rounds towards minus infinity, not towards zero: 12.349 gives 12.34, but -0.001 gives
        // -0.01.
        case OpKind::pfennig_down: return std::floor(100 * arg(0)) / 100;
        // The half pfennig is added before the multiplication by 100: 12.346 becomes 12.351, then
        // 1235, then 12.35. Adding 0.5 after it could round some doubles differently.
        case OpKind::half_up: return std::floor(100 * (0.005 + arg(0))) / 100;
        // 20000 in steps of 54 is 370 whole steps, so 19980.
        case OpKind::step_down: return arg(1) * std::floor(arg(0) / arg(1));
        case OpKind::step_top: return step_top_of(arg(0), arg(1), arg(2), arg(3));
        case OpKind::zone: return zone_of(arg(0), arg(1), arg(2), arg(3), arg(4));
    }
    return NAN;
}

const char* operation_name(OpKind kind) {
    switch (kind) {
        case OpKind::product: return "product";
        case OpKind::quotient: return "quotient";
        case OpKind::sum: return "sum";
        case OpKind::difference: return "difference";
        case OpKind::min: return "min";
        case OpKind::max: return "max";
        case OpKind::positive_part: return "positive_part";
        case OpKind::floor: return "floor";
        case OpKind::pfennig_down: return "pfennig_down";
        case OpKind::half_up: return "half_up";
        case OpKind::step_down: return "step_down";
        case OpKind::step_top: return "step_top";
        case OpKind::zone: return "zone";
    }
    return "";
}

const char* source_kind_name(SourceKind kind) {
    switch (kind) {
        case SourceKind::law: return "law";
        case SourceKind::own: return "own";
        case SourceKind::setting: return "setting";
        case SourceKind::input: return "input";
        case SourceKind::step: return "step";
        case SourceKind::literal: return "literal";
    }
    return "";
}

// ---- Text ---------------------------------------------------------------------------

std::string german_number(double v, int places) {
    // Shows every digit needed to read the same double back; `places` only sets a minimum and
    // never rounds. With two places 1234.5 gives 1.234,50 and 0.0325 gives 0,0325.
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v < 0 ? "-unendlich" : "unendlich");
    char buf[400];
    // Without a precision to_chars picks the shortest digits that read back as v, here without an
    // exponent. Even the smallest doubles need fewer than 330 characters in this form, so the
    // buffer holds them.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string digits(buf, r.ptr);
    std::string sign;
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string frac = point == std::string::npos ? "" : digits.substr(point + 1);
    while (static_cast<int>(frac.size()) < places) frac += '0';
    std::string grouped;
    for (std::size_t k = 0; k < whole.size(); ++k) {
        // A point goes where a multiple of three digits is left: in 1234567 before the 2 and
        // before the 5.
        if (k > 0 && (whole.size() - k) % 3 == 0) grouped += '.';
        grouped += whole[k];
    }
    // The digits are exact, so only -0 can show a minus sign before nothing but zeros.
    if (sign == "-" && grouped == "0" && frac.find_first_not_of('0') == std::string::npos) sign.clear();
    return sign + grouped + (frac.empty() ? "" : "," + frac);
}

std::string shown_value(const Step& step) {
    // A plain number is shown in full. An amount takes its digits from sheet_amount, and only the
    // grouping and the comma are put in here.
    if (!step.amount) return german_number(step.value);
    // The sheet's two places, in German form.
    const std::string t = sheet_amount(step.value);
    const std::size_t point = t.find('.');
    const bool negative = !t.empty() && t[0] == '-';
    // Without a point the length is still huge after the subtraction, and substr cuts it to the
    // end of the text.
    const std::string whole = t.substr(negative ? 1 : 0, point - (negative ? 1 : 0));
    std::string grouped;
    for (std::size_t k = 0; k < whole.size(); ++k) {
        if (k > 0 && (whole.size() - k) % 3 == 0) grouped += '.';
        grouped += whole[k];
    }
    return (negative ? "-" : "") + grouped + (point == std::string::npos ? "" : "," + t.substr(point + 1));
}

std::string source_text(const Step& step) {
    switch (step.source_kind) {
        case SourceKind::law: {
            const payroll::law::Figure* f = payroll::law::find_figure(step.source);
            // A name the table doesn't have is shown as it stands; check_proof reports it as a
            // fault.
            if (!f) return step.source;
            std::string text(f->source);
            constexpr std::string_view own = "the program's own";
            // Only a source that begins with the phrase is translated, and what follows it is
            // kept. The source of surcharge_rate has the phrase in its middle and stays as
            // written.
            if (text.starts_with(own)) text = "eigene Regel des Programms" + text.substr(own.size());
            if (!f->checked.empty()) text += " (geprüft)";
            return text;
        }
        case SourceKind::setting: {
            // A setting kept per fund is named with the fund's number after a colon: "name:3"
            // gives the label of "name" and "(Kasse 3)". Without a colon the whole source is the
            // name.
            const std::string name = step.source.substr(0, step.source.find(':'));
            const SettingField* f = find_setting_field(name);
            std::string text = std::string("Stamm.dat: ") + (f ? f->label : name.c_str());
            if (name.size() < step.source.size()) text += " (Kasse " + step.source.substr(name.size() + 1) + ")";
            return text;
        }
        default: return "eigene Regel des Programms";
    }
}

namespace {

std::size_t columns(std::string_view text) {
    std::size_t n = 0;
    // Counts the bytes that do not continue a UTF-8 character, so "§" with two bytes and "→" with
    // three take one column each. Padding by byte length would push the values out of line.
    for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
    return n;
}

// The text broken at blanks into lines of at most width columns, each after `indent`
// blanks (a word longer than a line stands alone).
void wrap(std::vector<std::string>& out, std::string_view text, std::size_t indent, std::size_t width) {
    std::string line;
    std::size_t used = 0;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        const std::size_t w = columns(word);
        // The blank before the word counts too. A line that is still empty takes its word whatever
        // the length, otherwise an overlong word would never be placed.
        if (used > 0 && indent + used + 1 + w > width) {
            out.push_back(std::string(indent, ' ') + line);
            line.clear();
            used = 0;
        }
        if (used > 0) {
            line += ' ';
            ++used;
        }
        line += word;
        used += w;
    }
    // An empty text gives no line at all, which proof_lines allows for with its labels.
    if (used > 0) out.push_back(std::string(indent, ' ') + line);
}

}  // namespace

std::string printable_text(std::string_view text) {
    // Signs code page 437 has no printable place for, as a typewriter writes them.
    static constexpr std::pair<std::string_view, std::string_view> kSigns[] = {
        {"×", "x"}, {"−", "-"}, {"→", "->"}, {"§§", "Par."}, {"§", "Par."}};
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        bool replaced = false;
        // The first match wins, so "§§" must stand before "§" in the table, or it would come out
        // as "Par.Par.".
        for (const auto& [sign, by] : kSigns)
            if (text.substr(k).starts_with(sign)) {
                out += by;
                k += sign.size();
                replaced = true;
                break;
            }
        // Other bytes are copied one by one, which leaves characters of several bytes, such as
        // umlauts, whole.
        if (!replaced) out += text[k++];
    }
    return out;
}

std::vector<std::string> proof_inputs_lines(const Proof& proof, std::size_t width, bool printable) {
    std::vector<std::string> out;
    std::string inputs = "Eingaben:";
    for (const ProofInput& in : proof.inputs) inputs += " " + in.name + " " + german_number(in.value) + ",";
    // Replaces the comma after the last input; with no inputs it replaces the colon.
    inputs.back() = '.';
    std::string used = "Einstellungen:";
    std::vector<std::string> seen;
    for (const Step& s : proof.steps)
        for (const Operand& o : s.operands) {
            // A setting is listed once, where it is first used. The fund's number is part of the
            // name, so the same setting of two funds is listed twice.
            if (o.kind != SourceKind::setting || std::find(seen.begin(), seen.end(), o.name) != seen.end()) continue;
            seen.push_back(o.name);
            // A makeshift step lets source_text build the label. Its "Stamm.dat: " is then cut off
            // by length, so that text must stay the same in both places.
            Step named;
            named.source_kind = SourceKind::setting;
            named.source = o.name;
            used += " " + source_text(named).substr(std::string_view("Stamm.dat: ").size()) + " " +
                    german_number(o.value, 2) + ",";
        }
    // The comma is there for the next line to turn into the full stop.
    if (seen.empty()) used += " keine,";
    used.back() = '.';
    // The signs are replaced before wrapping, since "→" grows from one column to two as "->".
    for (const std::string& text : {inputs, used}) wrap(out, printable ? printable_text(text) : text, 0, width);
    return out;
}

std::string rule_with_note(const Step& s) {
    std::string rule = rule_text(s);
    if (!s.note.empty()) rule += s.operations.empty() ? " (" + s.note + ")" : "; " + s.note;
    return rule;
}

// Lays out each step as its label with the value at the right margin, then its rule and its
// source, indented. A heading is written whenever the group differs from the step before, so a
// group that comes back later gets its heading again.
std::vector<std::string> proof_lines(const Proof& proof, std::size_t width, bool printable) {
    const auto tx = [&](std::string text) { return printable ? printable_text(text) : text; };
    std::vector<std::string> out;
    const std::string* group = nullptr;
    for (const Step& s : proof.steps) {
        if (!group || *group != s.group) {
            if (group) out.emplace_back();
            out.push_back(s.group);
            group = &s.group;
        }
        const std::string value = shown_value(s) + (s.amount ? " DM" : "");
        // Keeps two columns for the indent and two for a gap before the value. At width 60 a value
        // of 11 columns leaves 45 for the label. The test comes first because the unsigned
        // subtraction would wrap on a narrow page.
        const std::size_t label_room = width > columns(value) + 4 ? width - columns(value) - 4 : 1;
        std::vector<std::string> label;
        wrap(label, tx(s.label), 2, label_room + 2);
        for (std::size_t k = 0; k + 1 < label.size(); ++k) out.push_back(label[k]);
        std::string last = label.empty() ? "  " : label.back();
        const std::size_t used = columns(last);
        // The value ends at the right margin; a label too long for that, such as one overlong
        // word, still gets one blank before it.
        last += std::string(width > used + columns(value) ? width - used - columns(value) : 1, ' ') + value;
        out.push_back(last);
        wrap(out, tx(rule_with_note(s)), 6, width);
        wrap(out, tx("[" + source_text(s) + "]"), 6, width);
    }
    return out;
}

namespace {

// A rule's text, built operation by operation: the arithmetic as an expression, then each
// rounding, bound or step applied to the running value.
class RuleText {
public:
    // Both vectors are indexed like the step's operations. Rank 3 stands for a single number,
    // which binds tighter than products (2) and sums (1).
    explicit RuleText(const Step& s) : s_(s), expr_(s.operations.size()), prec_(s.operations.size(), 3) {}

    // Arithmetic is only collected in expr_ and written when it is the last operation or when a
    // rounding, bound or zone needs its value. In a step that is an amount, product, floor and
    // quotient of 2500.0625 read "1.000 × 2.500,0625 = 2.500.062,50 → ganzzahlig abgerundet
    // 2.500.062,00, 2.500.062,00 / 1.000 = 2.500,062".
    std::string text() {
        std::string out;
        const std::size_t n = s_.operations.size();
        // A step without operations just takes over a value, so that number is its whole rule.
        if (n == 0) return number_of(s_.value_arg);
        for (std::size_t i = 0; i < n; ++i) {
            const Operation& op = s_.operations[i];
            const auto arg = [&](std::size_t k) { return k < op.args.size() ? op.args[k] : 0; };
            if (arithmetic(op.kind)) {
                const int p = op.kind == OpKind::product || op.kind == OpKind::quotient ? 2 : 1;
                // Doubles are not associative: a right operand of the same rank keeps its brackets.
                const bool strict = true;
                const char* sign = op.kind == OpKind::product    ? " × "
                                   : op.kind == OpKind::quotient ? " / "
                                   : op.kind == OpKind::sum      ? " + "
                                                                 : " − ";
                expr_[i] = operand_expr(arg(0), p, false) + sign + operand_expr(arg(1), p, strict);
                prec_[i] = p;
                if (i + 1 == n) out += (out.empty() ? "" : ", ") + expr_[i] + " = " + result_text(i);
                continue;
            }
            // The running value: an expression is closed with its value first.
            int run = arg(0), other = arg(1);
            // When the first argument is a plain operand and the second a computed value, the two
            // change places, so that the computed value runs on and the operand is named as the
            // bound.
            if ((op.kind == OpKind::min || op.kind == OpKind::max) && !is_op(run) && is_op(other))
                std::swap(run, other);
            // A running value that was itself rounded or bounded needs nothing here, as its result
            // has already been written.
            if (is_op(run) && arithmetic(s_.operations[~run].kind)) {
                out += (out.empty() ? "" : ", ") + expr_[~run] + " = " + result_text(~run);
            } else if (!is_op(run)) {
                out += (out.empty() ? "" : ", ") + number_of(run);
            }
            const std::string r = result_text(i);
            switch (op.kind) {
                case OpKind::min: out += ", höchstens " + closed(other) + " → " + r; break;
                case OpKind::max: out += ", mindestens " + closed(other) + " → " + r; break;
                case OpKind::positive_part: out += ", nicht unter 0 → " + r; break;
                case OpKind::floor: out += " → ganzzahlig abgerundet " + r; break;
                case OpKind::pfennig_down: out += " → auf den Pfennig abgerundet " + r; break;
                case OpKind::half_up: out += " → auf den Pfennig gerundet " + r; break;
                case OpKind::step_down: out += " → auf ein Vielfaches von " + closed(other) + " abgerundet " + r; break;
                case OpKind::step_top:
                    out += " → auf die Stufe " + closed(other) + " + " + closed(arg(2)) + " × k angehoben " + r;
                    break;
                case OpKind::zone: out += " → Zone " + r; break;
                default: break;
            }
            expr_[i] = r;
        }
        return out;
    }

private:
    static bool arithmetic(OpKind k) {
        return k == OpKind::product || k == OpKind::quotient || k == OpKind::sum || k == OpKind::difference;
    }
    static bool is_op(int arg) { return arg < 0; }

    bool amount_at(int arg) const {
        // Operations have no flag of their own, so intermediate results follow the step's.
        if (is_op(arg)) return s_.amount;
        return arg < static_cast<int>(s_.operands.size()) && s_.operands[arg].amount;
    }
    double value_at(int arg) const {
        if (is_op(arg)) return ~arg < static_cast<int>(s_.operations.size()) ? s_.operations[~arg].result : NAN;
        return arg < static_cast<int>(s_.operands.size()) ? s_.operands[arg].value : NAN;
    }
    std::string number_of(int arg) const { return german_number(value_at(arg), amount_at(arg) ? 2 : 0); }
    std::string result_text(std::size_t i) const { return number_of(~static_cast<int>(i)); }

    // An argument inside an expression of precedence p.
    std::string operand_expr(int arg, int p, bool strict) const {
        if (!is_op(arg) || !arithmetic(s_.operations[~arg].kind)) {
            const std::string t = number_of(arg);
            // A negative number gets brackets, so that its sign does not run into the operator
            // before it.
            return value_at(arg) < 0 ? "(" + t + ")" : t;
        }
        // Brackets go round a sum inside a product and round a right operand of equal rank: a − (b
        // + c) keeps them, (a − b) − c is written without.
        const bool parens = prec_[~arg] < p || (strict && prec_[~arg] == p);
        return parens ? "(" + expr_[~arg] + ")" : expr_[~arg];
    }
    // An argument named on its own: an expression with its value.
    std::string closed(int arg) const {
        if (is_op(arg) && arithmetic(s_.operations[~arg].kind))
            return "(" + expr_[~arg] + " = " + number_of(arg) + ")";
        return number_of(arg);
    }

    const Step& s_;
    std::vector<std::string> expr_;
    std::vector<int> prec_;
};

}  // namespace

std::string rule_text(const Step& step) { return RuleText(step).text(); }

// ---- The check ----------------------------------------------------------------------

namespace {

std::string in_step(const Step& s, const std::string& what) { return s.name + ": " + what; }

// Reads a setting by the name the proof uses: "name:3" is the entry at index 2 of a setting kept
// per fund. Nothing is returned for an unknown name or one that holds no number.
std::optional<double> setting_value(const Settings& settings, std::string_view name) {
    const std::size_t colon = name.find(':');
    const SettingField* f = find_setting_field(name.substr(0, colon));
    if (!f) return std::nullopt;
    if (f->fund_numbers) {
        // A setting kept per fund has no single value, so its name must carry the fund; the other
        // settings must not have one.
        if (colon == std::string_view::npos) return std::nullopt;
        const int fund = name[colon + 1] - '1';
        if (name.size() != colon + 2 || fund < 0 || fund >= static_cast<int>(kFunds)) return std::nullopt;
        return (settings.*f->fund_numbers)[static_cast<std::size_t>(fund)];
    }
    if (f->number && colon == std::string_view::npos) return settings.*f->number;
    return std::nullopt;
}

}  // namespace

// Follows each step again from its operands to its value and gathers all the faults instead of
// stopping at the first; an empty list means that everything agreed.
std::vector<std::string> check_proof(const Proof& proof, const Settings& settings) {
    std::vector<std::string> faults;
    for (std::size_t k = 0; k < proof.steps.size(); ++k) {
        const Step& s = proof.steps[k];
        const auto fault = [&](const std::string& what) { faults.push_back(in_step(s, what)); };
        if (s.label.empty()) fault("no label");
        if (s.source_kind == SourceKind::law && !payroll::law::find_figure(s.source))
            fault("source " + s.source + " is not in the law table");
        if (s.source_kind == SourceKind::setting && !setting_value(settings, s.source))
            fault("source " + s.source + " is no setting");
        if (s.source_kind != SourceKind::law && s.source_kind != SourceKind::own &&
            s.source_kind != SourceKind::setting)
            fault("its source is neither the law, the program's own nor a setting");

        for (const Operand& o : s.operands) {
            std::optional<double> expected;
            switch (o.kind) {
                case SourceKind::law:
                case SourceKind::own:
                    // A figure of the program's own that stands in the table must equal it. One
                    // outside the table has nothing to be compared with and is taken as recorded,
                    // whereas a law figure must be in the table.
                    if (const auto* f = payroll::law::find_figure(o.name)) expected = f->value;
                    else if (o.kind == SourceKind::law) fault("operand " + o.name + " is not in the law table");
                    else expected = o.value;  // a figure of the program's own outside the table
                    break;
                case SourceKind::setting:
                    expected = setting_value(settings, o.name);
                    if (!expected) fault("operand " + o.name + " is no setting");
                    break;
                case SourceKind::input:
                    // If an input name occurs twice, the last one counts.
                    for (const ProofInput& in : proof.inputs)
                        if (in.name == o.name) expected = in.value;
                    if (!expected) fault("operand " + o.name + " is no input");
                    break;
                case SourceKind::step:
                    // Runs from step k - 1 down to 0, so a repeated name means the nearest earlier
                    // step, and a step can refer neither to itself nor to a later one.
                    for (std::size_t j = k; j-- > 0;)
                        if (proof.steps[j].name == o.name) {
                            expected = proof.steps[j].value;
                            break;
                        }
                    if (!expected) fault("operand " + o.name + " is no earlier step");
                    break;
                case SourceKind::literal: expected = o.value; break;
            }
            // Compares bits, so 0.01 in place of 0.0100000001 is a fault even where the rounded
            // result would be the same.
            if (expected && !same_bits(*expected, o.value))
                fault("operand " + o.name + " is " + german_number(o.value) + ", not " + german_number(*expected));
        }

        const auto value_of = [&](int arg, std::size_t upto) -> std::optional<double> {
            if (arg >= 0) {
                if (static_cast<std::size_t>(arg) < s.operands.size()) return s.operands[arg].value;
                return std::nullopt;
            }
            // `upto` limits an operation to the results before it, which rules out circles; the
            // step's value may name any of its operations.
            if (static_cast<std::size_t>(~arg) < upto) return s.operations[~arg].result;
            return std::nullopt;
        };
        for (std::size_t i = 0; i < s.operations.size(); ++i) {
            const Operation& op = s.operations[i];
            std::vector<double> args;
            bool whole = true;
            for (int a : op.args) {
                const auto v = value_of(a, i);
                if (!v) whole = false;
                args.push_back(v.value_or(NAN));
            }
            if (!whole) {
                fault(std::string("operation ") + std::to_string(i + 1) + " names an argument it cannot have");
                continue;
            }
            // The arguments are the recorded results, not the ones worked out here, so one wrong
            // operation is reported once and doesn't make those after it fail too.
            const double again = evaluate(op.kind, args);
            if (!same_bits(again, op.result))
                fault(std::string("operation ") + std::to_string(i + 1) + " (" + operation_name(op.kind) + ") gives " +
                      german_number(again) + ", not " + german_number(op.result));
        }
        // Also covers a step without operations, whose value must then be one of its operands.
        const auto value = value_of(s.value_arg, s.operations.size());
        if (!value || !same_bits(*value, s.value)) fault("its value is not the value of its rule");
    }
    return faults;
}

std::vector<std::string> check_proof(const CaseProof& proof, const Settings& settings) {
    // The cast selects the check of the plain Proof; without it this function would call itself
    // without end.
    std::vector<std::string> faults = check_proof(static_cast<const Proof&>(proof), settings);
    for (const ResultField& f : kResultTable) {
        // The last step of a name counts, as in Trace::find, and its value must be the result's to
        // the bit. This catches a result that was changed without a step being recorded.
        const Step* last = nullptr;
        for (const Step& s : proof.steps)
            if (s.name == f.name) last = &s;
        if (!last) {
            faults.push_back(std::string(f.name) + ": no step gives it");
        } else if (!same_bits(last->value, proof.result.*f.member)) {
            faults.push_back(std::string(f.name) + ": the step gives " + german_number(last->value) +
                             ", the result " + german_number(proof.result.*f.member));
        }
    }
    return faults;
}

}  // namespace brixo95
