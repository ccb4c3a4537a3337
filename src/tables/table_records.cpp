/*
 * Reads the table number and amount fields, and turns a printed wage tax row into data columns.
 * The entry functions share one reader, and every refusal leaves them as a thrown InputError. The
 * column names, the German headings and the values cut from a row all rely on the same order, so a
 * change to one must be made in the others. Amounts stay text, and only the bracket's lower end is
 * worked out, in whole pfennigs.
 */
#include "tables/table_records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "payroll/schema.h"

namespace tables {

namespace {

double read_field(const std::string& name, std::string_view text, const payroll::EntryLimits& limits,
                  brixo95::NumberReading reading) {
    brixo95::Entry e = brixo95::read_entry(text, limits, name, reading);
    // Thrown before the check for an empty field, so a refused entry keeps its own reason instead
    // of no_value.
    if (e.refusal) throw brixo95::InputError(std::move(*e.refusal));
    if (!e.given) throw brixo95::InputError({brixo95::RefusalCode::no_value, name});
    return e.value;
}

// Skips everything but digits, so the text needs exactly two decimals: "-12.50" gives -1250. A
// minus counts only as the first character, and empty text gives 0.
std::int64_t pfennigs_of(std::string_view amount) {
    std::int64_t pf = 0;
    for (char c : amount)
        if (c >= '0' && c <= '9') pf = 10 * pf + (c - '0');
    return !amount.empty() && amount.front() == '-' ? -pf : pf;
}

}  // namespace

int read_table_number(const std::string& name, std::string_view text, brixo95::NumberReading reading) {
    // Rounded down before the range check: 0.9 would become 0 and be refused.
    const double n = std::floor(read_field(name, text, kTableNumberField, reading));
    if (n < 1 || n > table_count) {
        brixo95::Refusal r(brixo95::RefusalCode::no_table, name, text);
        r.rule = {1, table_count, 1};
        throw brixo95::InputError(std::move(r));
    }
    return static_cast<int>(n);
}

double read_table_amount(const std::string& name, std::string_view text, brixo95::NumberReading reading) {
    const double v = read_field(name, text, kTableAmountField, reading);
    if (v > table_max_amount) {
        brixo95::Refusal r(brixo95::RefusalCode::above_table_max, name, text);
        r.limit = table_max_amount;
        throw brixo95::InputError(std::move(r));
    }
    return v;
}

std::vector<std::string> wage_row_names() {
    std::vector<std::string> names{"from", "to"};
    for (const char* c : {"1", "3", "5", "6"}) names.push_back(std::string("class") + c + "_0");
    for (const char* c : {"1", "2", "3", "4"})
        for (const char* k : {"0.5", "1", "1.5", "2", "2.5", "3"}) names.push_back(std::string("class") + c + "_" + k);
    return names;
}

std::vector<std::string> german_wage_row_names() {
    std::vector<std::string> out{"von", "bis"};
    for (const std::string& name : wage_row_names()) {
        if (!name.starts_with("class")) continue;
        static constexpr const char* kRoman[] = {"", "I", "II", "III", "IV", "V", "VI"};
        std::string children = name.substr(name.find('_') + 1);
        std::replace(children.begin(), children.end(), '.', ',');
        // The digit after "class" picks the numeral: class4_2.5 becomes "StKl IV/2,5".
        out.push_back(std::string("StKl ") + kRoman[name[5] - '0'] + "/" + children);
    }
    return out;
}

void append_in_dialect(std::string& out, std::string_view rows, const RowDialect& dialect) {
    // One pass over the source, so a comma written for a decimal point is never taken for a
    // delimiter.
    for (char c : rows) {
        if (c == ',') out += dialect.delimiter;
        else if (c == '.' && dialect.decimal_comma) out += ',';
        else if (c == '\n' && dialect.crlf) out += "\r\n";
        else out += c;
    }
}

// A printed row's four lines: the bound in columns 1 to 10, on each line the tax without
// children in 17 to 26 and six children's amounts from column 33, eleven columns apart.
void printed_row_values(const std::array<std::string_view, 4>& lines, PrintedRowValues& values) {
    auto cell = [](std::string_view line, std::size_t column) {
        // Clamping the start makes a short line yield an empty cell, where substr would otherwise
        // throw. The views point into the caller's text.
        std::string_view v = line.substr(std::min(line.size(), column - 1), 10);
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        return v;
    };
    values[0] = cell(lines[0], 1);
    for (std::size_t l = 0; l < 4; ++l) {
        values[1 + l] = cell(lines[l], 17);
        for (std::size_t k = 0; k < 6; ++k) values[5 + 6 * l + k] = cell(lines[l], 33 + 11 * k);
    }
}

std::string bracket_from(std::string_view printed_bound, std::int64_t step_pfennigs) {
    const std::int64_t bound = pfennigs_of(printed_bound);
    std::int64_t low = bound - step_pfennigs + 1;
    // A first bound smaller than the step would start below zero: bound 0 with step 5400 gives
    // -5399, hence 0.
    if (low < 0 && bound >= 0) low = 0;
    // Digits come from the magnitude, so -5 prints as "-0.05".
    const std::int64_t whole = std::llabs(low);
    std::string out = std::to_string(whole / 100) + ".";
    out += static_cast<char>('0' + whole / 10 % 10);
    out += static_cast<char>('0' + whole % 10);
    return low < 0 ? "-" + out : out;
}

// Rounded, since a product just under a whole number would lose a pfennig if truncated.
std::int64_t step_pfennigs(const TaxTable& t) { return std::llround(t.step * 100); }

}  // namespace tables
