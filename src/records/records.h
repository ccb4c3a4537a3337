#pragma once
// Output records of every command: CSV with a header row, or JSON Lines with the same
// names. Values are texts (amounts with the decimals of their printed mask); a missing
// value is an empty CSV field or JSON null; a count may be a JSON number. A record is
// written value by value, in the order of the names, straight into the output text: a
// JSON record is written as text too, in time linear in its width.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

enum class Format { csv, jsonl, xlsx };

// How CSV records are written; JSON Lines are always UTF-8 with points and LF.
struct CsvStyle {
    char delimiter = ',';
    bool decimal_comma = false;  // amounts as 2364,63
    bool crlf = false;
    // For German Excel: a text it would take for a formula (=, +, -, @, tab or CR first,
    // and no number with the decimal comma) written after an apostrophe, which Excel
    // takes for text.
    bool formulas_as_text = false;
};

// The --format option's values.
Format format_named(const std::string& name);

// A value of a record for a workbook: an amount or count as a number, the rest as text.
struct Cell {
    enum Kind { blank, text, figure, whole } kind = blank;  // figure: an amount, whole: a count
    std::string_view text_value;  // valid until the next record
    double number = 0;
};

class RecordWriter {
public:
    RecordWriter(std::vector<std::string> names, Format format, CsvStyle style = {});

    // The CSV header row; nothing for JSON Lines.
    void header(std::string& out) const;

    void begin(std::string& out);
    void text(std::string& out, std::string_view value);
    void amount(std::string& out, double value, int decimals = 2);  // as printed
    void amount_text(std::string& out, std::string_view digits);    // "1209.02" as an amount
    void count(std::string& out, std::int64_t value);
    void none(std::string& out);
    void end(std::string& out);

    // Xlsx: the values of the record being written, in the order of the names.
    const std::vector<Cell>& cells() const { return cells_; }
    const std::vector<std::string>& names() const { return names_->names; }

    // A whole record of texts.
    void record(std::string& out, const std::vector<std::optional<std::string>>& values);

private:
    // Before a value: the CSV comma, or the JSON key with its comma or brace.
    void lead(std::string& out);
    void append_csv_text(std::string& out, std::string_view value) const;
    struct Names {
        std::vector<std::string> names;
        std::vector<std::string> keys;  // JSON: each name rendered once, `{"name":` or `,"name":`
    };
    // Shared by the copies that write rows side by side.
    std::shared_ptr<const Names> names_;
    Format format_;
    CsvStyle style_;
    std::size_t column_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace records
