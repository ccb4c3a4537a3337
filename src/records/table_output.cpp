/*
 * Writes the wage tax and income tax tables, and the income tax of single amounts, as CSV or JSON
 * Lines. The dialogue's three texts become numbers and a table first; from these the rows can be
 * counted without computing them, or written by the writer for the table's kind. Wage rows arrive
 * from a feed in finished blocks of plain text, and another CSV dialect is applied to a whole
 * block afterwards. Income tax rows are written one by one in their final dialect and collected in
 * a buffer.
 */
#include "records/table_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "payroll/brixo95.h"
#include "payroll/quick_masks.h"
#include "records/amounts.h"
#include "records/entry.h"
#include "records/failure.h"
#include "records/messages.h"
#include "records/output.h"
#include "records/records.h"
#include "tables/table_records.h"
#include "tables/table_rows.h"
#include "tables/wage_rows.h"

namespace records {

namespace {

// The rows' bytes of the fast way in the style's dialect.
void append_in_dialect(std::string& out, std::string_view rows, const TableStyle& style) {
    tables::append_in_dialect(out, rows, {style.csv.delimiter, style.csv.decimal_comma, style.csv.crlf});
}

// JSON Lines have no dialect, so their blocks go out as they are. For CSV a single departure, such
// as a semicolon, is enough to need the conversion.
bool plain_dialect(const TableStyle& style) {
    return style.format != Format::csv || (style.csv.delimiter == ',' && !style.csv.decimal_comma && !style.csv.crlf);
}

// Gathers at least 1 MiB (1 << 20 = 1,048,576 bytes) before writing. Less than that stays in the
// text, so the caller has to write the rest after its last row.
void flush_if_full(std::ostream& out, std::string& text) {
    if (text.size() < (1 << 20)) return;
    write_output(out, text);
    text.clear();
}

// A row as the command writes it, its values as the printout has them. Each of the
// feed's workers writes its rows with one of these.
class RecordRow : public tables::RowText {
public:
    // For the names a and b the keys become {"a":" and ,"b":" so each ends with the quote that
    // opens its value. The quote that closes a value is put by append. The JSON library escapes
    // the names here once, not for each row.
    RecordRow(const RecordWriter& writer, Format format, const std::vector<std::string>& names, std::int64_t step_pf)
        : writer_(writer), format_(format), step_pf_(step_pf) {
        // The JSON object's keys as its writer puts them, each with what comes before it.
        for (std::size_t k = 0; k < names.size(); ++k)
            keys_.push_back((k == 0 ? "{" : ",") + nlohmann::json(names[k]).dump() + ":\"");
    }

    void append(std::string& out, std::vector<std::uint32_t>& line_ends, double bound,
                const tables::WageTaxes& taxes) override {
        // Nothing may reach the output before this has succeeded: the other way writes the whole
        // row again from its start.
        if (!put_values(bound, taxes)) {
            append_from_printout(out, bound, taxes);
        } else if (format_ == Format::csv) {
            out += bracket_low();
            for (std::string_view v : values_) {
                out += ',';
                out += v;
            }
            out += '\n';
        } else {
            out += keys_[0];
            out += bracket_low();
            // There is one name more than there are values, because the bracket's low end takes
            // the first key. Value k therefore goes with key k + 1.
            for (std::size_t k = 0; k < values_.size(); ++k) {
                // Closes the value before this one; the last value is closed after the loop.
                out += '"';
                out += keys_[k + 1];
                out += values_[k];
            }
            out += "\"}\n";
        }
        // The end is noted whichever way the row was written. It is an offset of 32 bits, so the
        // text handed in must stay below 4 GiB.
        line_ends.push_back(static_cast<std::uint32_t>(out.size()));
    }

private:
    static constexpr std::size_t kWidth = 10;  // an amount's mask on the printout

    // The values as the printed row shows them, without their padding: digits, a point
    // and perhaps a minus, which no CSV field quotes and no JSON string escapes. False
    // when one of them needs the mask's slow way.
    bool put_values(double bound, const tables::WageTaxes& taxes) {
        // Seven places, the point and two decimals fill a cell: 7 + 1 + 2 = 10. The amount 1234.5
        // becomes three blanks and 1234.50, and the view starts after the blanks. The views point
        // into this object's cells and hold only until the next row is put.
        auto put = [&](std::size_t i, double v) {
            char* cell = cells_.data() + i * kWidth;
            if (!brixo95::put_mask(cell, v, 7, 2)) return false;
            std::size_t lead = 0;
            while (lead < kWidth && cell[lead] == ' ') ++lead;
            values_[i] = std::string_view(cell + lead, kWidth - lead);
            return true;
        };
        if (!put(0, bound)) return false;
        for (std::size_t i = 0; i < taxes.size(); ++i)
            if (!put(1 + i, taxes[i])) return false;
        return true;
    }

    // Worked out from the text of the bound, so the values must have been filled for this row
    // first, by either way.
    std::string bracket_low() const { return tables::bracket_from(values_[0], step_pf_); }

    // Any row: the values read off its printed lines, written field by field.
    void append_from_printout(std::string& out, double bound, const tables::WageTaxes& taxes) {
        // Both are emptied because the row is read back as row 0 of this buffer; leftovers would
        // give the values of an earlier row.
        printed_.clear();
        printed_ends_.clear();
        tables::append_printed_row(printed_, printed_ends_, bound, taxes);
        tables::printed_row_values(tables::row_lines({.buffer = &printed_, .line_ends = printed_ends_}, 0), values_);
        writer_.begin(out);
        writer_.text(out, bracket_low());
        for (std::string_view v : values_) writer_.text(out, v);
        writer_.end(out);
    }

    RecordWriter writer_;
    Format format_;
    std::int64_t step_pf_;
    std::vector<std::string> keys_;
    // Room for the bound and at most 28 taxes. The cells are not checked against the number of
    // taxes, so a longer tax row needs a larger array.
    std::array<char, 29 * kWidth> cells_{};
    tables::PrintedRowValues values_;
    std::string printed_;
    std::vector<std::uint32_t> printed_ends_;
};

void wage_tax_rows(std::ostream& out, const tables::TaxTable& t, double from, double to, const TableStyle& style) {
    const Format format = style.format;
    payroll::PayrollCase c;
    tables::set_table_inputs(c, t, from);
    const std::vector<std::string> names = tables::wage_row_names();
    // Made without the CSV style on purpose of the blocks: rows written field by field must come
    // out in the same plain dialect as the fast ones, since the conversion later runs over both.
    const RecordWriter writer(names, format);
    const std::int64_t step_pf = tables::step_pfennigs(t);
    std::string text;
    // The header does not pass through the block conversion, so its writer gets the final dialect
    // at once. German names are used only here; the rows keep the code names.
    RecordWriter(style.headings == Headings::german ? tables::german_wage_row_names() : names, format, style.csv).header(text);
    write_output(out, text);
    // The function that makes the row writers holds references to the writer, the names and the
    // step. These are declared before the feed and so outlive it.
    tables::WageRowFeed rows(c, tables::first_bracket(from, t.offset, t.step), t.step, to, tables::table_last_bound,
                             {}, 0, [&] { return std::make_unique<RecordRow>(writer, format, names, step_pf); });
    const bool plain = plain_dialect(style);
    for (;;) {
        const tables::WageBlock b = rows.next();
        if (plain) {
            write_output(out, b.bytes());
        } else {
            text.clear();
            append_in_dialect(text, b.bytes(), style);
            write_output(out, text);
        }
        // Tested after writing, because the last block carries rows too.
        if (b.last) break;
    }
}

void income_tax_rows(std::ostream& out, const tables::TaxTable& t, double from, double to, const TableStyle& style) {
    tables::IncomeTaxRowFeed rows(t, from, to);
    const bool german = style.headings == Headings::german;
    RecordWriter writer(german ? std::vector<std::string>(std::begin(tables::kGermanIncomeRowNames), std::end(tables::kGermanIncomeRowNames))
                               : std::vector<std::string>(std::begin(tables::kIncomeRowNames), std::end(tables::kIncomeRowNames)),
                        style.format, style.csv);
    std::string text;
    writer.header(text);
    for (;;) {
        const tables::IncomeTaxRow r = rows.next();
        writer.begin(text);
        for (double v : {r.lower, r.upper, r.tax}) writer.amount(text, v, 0);
        writer.end(text);
        // Called between rows only, so each piece written ends with a complete row. A short table
        // never reaches the limit and goes out whole, header included, after the loop.
        flush_if_full(out, text);
        if (r.last) break;
    }
    write_output(out, text);
}

}  // namespace

// The marker moves on just before each text is read, so the handler knows which argument failed.
// The texts are read in order and the first bad one ends the reading.
TableArguments read_table_arguments(const std::string& number, const std::string& from, const std::string& to,
                                    brixo95::NumberReading reading) {
    TableArguments a;
    TableArgument argument = TableArgument::number;
    try {
        a.number = tables::read_table_number("N", number, reading);
        argument = TableArgument::from;
        a.from = tables::read_table_amount("FROM", from, reading);
        argument = TableArgument::to;
        a.to = tables::read_table_amount("TO", to, reading);
    } catch (const brixo95::InputError& e) {
        throw TableArgumentError(argument, e);
    }
    a.table = &tables::tax_table(a.number);
    return a;
}

std::uint64_t table_row_count(const TableArguments& a) {
    const tables::TaxTable& t = *a.table;
    // Both kinds end with the first row at or above `to`, and never past the last bound.
    const double first = t.income_tax ? a.from : tables::first_bracket(a.from, t.offset, t.step);
    const double last = std::min(std::max(a.to, first), tables::table_last_bound + t.step);
    // With a first row at 100, a step of 50 and a limit of 250 this gives 150 / 50 = 3, plus 1 for
    // the first row: 4. A limit of 260 gives 3.2, rounded up to 4, plus 1: 5 rows, the last at
    // 300. A limit below the first row still counts one row.
    return static_cast<std::uint64_t>(std::ceil((last - first) / t.step)) + 1;
}

void write_table(std::ostream& out, const TableArguments& a, const TableStyle& style) {
    if (a.table->income_tax) income_tax_rows(out, *a.table, a.from, a.to, style);
    else wage_tax_rows(out, *a.table, a.from, a.to, style);
}

TableStyle DialectOptions::style(Format format) const {
    TableStyle s;
    s.format = format;
    // Returns before the options are applied, so JSON Lines keep the default style and the code
    // names even with --excel or German headings.
    if (format == Format::jsonl) return s;
    const bool german = excel || decimal_comma;
    s.csv.delimiter = german ? ';' : ',';
    s.csv.decimal_comma = german;
    s.csv.crlf = excel;
    // An explicit de always gives German headings, and any other text gives the code names, also
    // with --excel. The decimal comma alone does not change the headings.
    s.headings = headings == "de" || (headings.empty() && excel) ? Headings::german : Headings::code;
    return s;
}

// Appends to the text and leaves writing it to the caller. A refused income does not stop the
// others: each gives one record, in the order given.
bool write_income_tax(std::string& text, const std::vector<std::string>& incomes, bool splitting, const TableStyle& style,
                      std::optional<brixo95::Refusal>* first_refusal, brixo95::NumberReading reading) {
    const brixo95::Tariff tariff = splitting ? brixo95::Tariff::splittingtabelle : brixo95::Tariff::grundtabelle;
    const bool german = style.headings == Headings::german;
    RecordWriter writer(german ? std::vector<std::string>{brixo95::kIncomeLabel, "Einkommensteuer", "Solidaritätszuschlag",
                                                          "Steuersatz", kErrorHeading}
                               : std::vector<std::string>{brixo95::kIncomeName, "tax", "solidarity_surcharge", "rate",
                                                          kErrorColumn},
                        style.format, style.csv);
    writer.header(text);
    bool refused = false;
    for (const std::string& given : incomes) {
        brixo95::IncomeTax t;
        try {
            t = brixo95::income_tax(std::string_view(given), tariff, reading);
        } catch (const brixo95::InputError& e) {
            // The income is repeated as it was typed and the three results stay without a value,
            // so the reason lands in the fifth column as the header has it.
            writer.record(text, {given, std::nullopt, std::nullopt, std::nullopt,
                                 german ? german_error({e}) : std::string(e.what())});
            // Must come before the flag is set, as the flag is what keeps later refusals from
            // replacing the first.
            if (first_refusal && !refused) *first_refusal = e.refusal();
            refused = true;
            continue;
        }
        writer.begin(text);
        for (double v : {t.income, t.tax, t.solidarity_surcharge, t.rate})
            writer.amount(text, v);
        // The error column of an accepted income, needed to keep the record as long as the header.
        writer.none(text);
        writer.end(text);
    }
    return refused;
}

}  // namespace records
