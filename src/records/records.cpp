/*
 * Turns values into CSV lines, JSON lines or workbook cells. The constructor renders the JSON keys
 * once; then each record is begin(), one call per column in the order of the names, and end(). For
 * CSV and JSON each value passes through lead(), which writes what stands before it. For xlsx
 * nothing is added to the output text: the values gather in cells_, to be read before the next
 * begin() clears them.
 */
#include "records/records.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>

#include "records/amounts.h"
#include "records/failure.h"
#include "records/csv.h"
#include "payroll/quick_masks.h"
#include "payroll/shown_text.h"

namespace records {

// Any other name gives csv; names are not checked here.
Format format_named(const std::string& name) {
    return name == "jsonl" ? Format::jsonl : name == "xlsx" ? Format::xlsx : Format::csv;
}

namespace {

// Input bytes that are not UTF-8 cannot stand in JSON: they become U+FFFD.
std::string json_text(std::string_view s) {
    // The result includes the quotes. Without the replace handler dump() would throw on bytes that
    // are not UTF-8.
    return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Printable ASCII without quote and backslash stands in a JSON string as it is.
bool plain_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    return true;
}

// Plain texts are copied straight through; only the others pay for building a JSON value.
void append_json_string(std::string& out, std::string_view s) {
    if (!plain_ascii(s)) {
        out += json_text(s);
        return;
    }
    out += '"';
    out += s;
    out += '"';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number as German Excel reads it: a sign, digits (in threes after dots), a decimal
// comma and digits: "-200", "-4.000,00", "+1,5".
bool german_number(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    const std::size_t comma = s.find(',');
    std::string_view whole = s.substr(0, comma), part = comma == s.npos ? "" : s.substr(comma + 1);
    // Refuses an empty text, a lone sign and a lone comma; ",5" still counts as a number.
    if (whole.empty() && part.empty()) return false;
    if (comma != s.npos && (part.empty() || !std::all_of(part.begin(), part.end(), is_digit))) return false;
    const bool grouped = whole.find('.') != whole.npos;
    for (std::size_t k = 0; k < whole.size(); ++k) {
        // Grouped: one to three digits, then a dot before every three.
        const bool dot_here = grouped && (whole.size() - k) % 4 == 0;
        // In "4.000" (5 characters) the dot is due at index 1, as 5 - 1 = 4. In "12.34" it is due
        // there too, but a 2 stands there, so the text is no number.
        if (dot_here ? whole[k] != '.' : !is_digit(whole[k])) return false;
    }
    // ".000" passes the loop, as its dot is where one is due, but has no digits before it.
    return !grouped || whole.front() != '.';
}

// Whether a spreadsheet would take the text for a formula (OWASP's list of first characters).
bool formula_like(std::string_view s) {
    // "-200" stays as it is; "-A1" and "=1+2" count as formulas.
    return !s.empty() && std::string_view("=+-@\t\r").find(s.front()) != std::string_view::npos && !german_number(s);
}

// Looks only from the value's own start: points in earlier columns must stay. An amount without
// decimals has no point and is unchanged.
void comma_for_point(std::string& out, std::size_t from) {
    const std::size_t point = out.find('.', from);
    if (point != std::string::npos) out[point] = ',';
}

}  // namespace

RecordWriter::RecordWriter(std::vector<std::string> names, Format format, CsvStyle style)
    : format_(format), style_(style) {
    auto n = std::make_shared<Names>();
    n->names = std::move(names);
    if (format_ == Format::jsonl) {
        // Names that differ only in such bytes would be one key of the object.
        std::set<std::string> seen;
        for (const std::string& name : n->names) {
            std::string key;
            append_json_string(key, name);
            if (!seen.insert(key).second) throw Failure("the header names the column " + payroll::shown_text(key) + " twice (as JSON)");
            // The first key brings the opening brace and the others the comma, so lead() has only
            // to append.
            n->keys.push_back((n->keys.empty() ? "{" : ",") + key + ":");
        }
    }
    names_ = std::move(n);
}

void RecordWriter::header(std::string& out) const {
    if (format_ != Format::csv) return;
    const std::vector<std::string>& names = names_->names;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k > 0) out += style_.delimiter;
        // Names get the same guard against formulas as values.
        append_csv_text(out, names[k]);
    }
    out += style_.crlf ? "\r\n" : "\n";
}

void RecordWriter::begin(std::string&) {
    column_ = 0;
    cells_.clear();
}

// For names a and b a JSON record grows as {"a":"x" and then ,"b":null, and end() adds the brace.
// A record must not have more values than names, since column_ indexes the keys.
void RecordWriter::lead(std::string& out) {
    if (format_ == Format::jsonl) out += names_->keys[column_];
    else if (column_ > 0) out += style_.delimiter;
    ++column_;
}

namespace {

// The number of an amount's digits, read the same under every locale.
double number_of(std::string_view digits) {
    // Stays 0 if the text does not begin with a number.
    double v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

}  // namespace

void RecordWriter::text(std::string& out, std::string_view value) {
    if (format_ == Format::xlsx) {
        // The cell holds a view, not a copy: the caller's text must outlive the reading of the
        // cells.
        cells_.push_back({Cell::text, value, 0});
        return;
    }
    lead(out);
    if (format_ == Format::csv) append_csv_text(out, value);
    else append_json_string(out, value);
}

void RecordWriter::append_csv_text(std::string& out, std::string_view value) const {
    if (style_.formulas_as_text && formula_like(value)) {
        // The apostrophe is added before the field is written, so it is part of the value if that
        // gets quoted.
        append_csv_field(out, "'" + std::string(value), style_.delimiter);
        return;
    }
    append_csv_field(out, value, style_.delimiter);
}

void RecordWriter::amount(std::string& out, double value, int decimals) {
    if (format_ == Format::xlsx) {
        std::string digits;
        // Rendered to digits and read back, so the workbook holds the same figure the text formats
        // print, not the double's further decimals.
        brixo95::append_mask_digits(digits, value, decimals);
        cells_.push_back({Cell::figure, {}, number_of(digits)});
        return;
    }
    lead(out);
    // Digits, a point and a minus sign: never quoted in CSV, never escaped in JSON.
    const std::size_t at = out.size();
    // Quoted, as a JSON number would not keep closing zeros such as those of 1209.50.
    if (format_ == Format::jsonl) out += '"';
    brixo95::append_mask_digits(out, value, decimals);
    if (format_ == Format::jsonl) out += '"';
    else if (style_.decimal_comma) comma_for_point(out, at);
}

// The digits are taken as given, with no rounding; they must use a point, which the decimal comma
// may then replace.
void RecordWriter::amount_text(std::string& out, std::string_view digits) {
    if (format_ == Format::xlsx) {
        cells_.push_back({Cell::figure, {}, number_of(digits)});
        return;
    }
    lead(out);
    // Taken after lead(), so the delimiter and earlier values lie before it.
    const std::size_t at = out.size();
    if (format_ == Format::jsonl) out += '"';
    out += digits;
    if (format_ == Format::jsonl) out += '"';
    else if (style_.decimal_comma) comma_for_point(out, at);
}

void RecordWriter::count(std::string& out, std::int64_t value) {
    if (format_ == Format::xlsx) {
        cells_.push_back({Cell::whole, {}, static_cast<double>(value)});
        return;
    }
    lead(out);
    out += std::to_string(value);
}

void RecordWriter::none(std::string& out) {
    if (format_ == Format::xlsx) {
        // The blank cell holds the column's place; without it later values would move left.
        cells_.push_back({});
        return;
    }
    lead(out);
    if (format_ == Format::jsonl) out += "null";
}

void RecordWriter::end(std::string& out) {
    if (format_ == Format::xlsx) return;
    // The opening brace comes with the first key, so a record without values needs both braces
    // here.
    if (format_ == Format::jsonl) out += column_ == 0 ? "{}" : "}";
    out += format_ == Format::csv && style_.crlf ? "\r\n" : "\n";
}

// Every value goes through text(): amounts given this way get no decimal comma and are text in a
// workbook.
void RecordWriter::record(std::string& out, const std::vector<std::optional<std::string>>& values) {
    begin(out);
    for (const std::optional<std::string>& v : values) {
        if (v) text(out, *v);
        else none(out);
    }
    end(out);
}

}  // namespace records
