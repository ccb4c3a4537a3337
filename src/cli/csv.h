#pragma once
// CSV as RFC 4180 has it: rows read with libcsv in batches, fields written with quotes
// where they need them.
#include <cstdint>
#include <cstdlib>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "cli/text_encoding.h"

struct csv_parser;

namespace cli {

// How a CSV file is written: its field delimiter and character set.
struct CsvDialect {
    char delimiter = ',';
    bool detect_delimiter = false;  // the most frequent of , ; and tab in the header line
    Encoding encoding = Encoding::utf8;  // a UTF-8 byte order mark overrides it
};

// Rows of fields, stored end to end so a batch of thousands of rows costs few allocations.
class RowBatch {
public:
    std::size_t rows() const { return row_ends_.size(); }
    // The bytes of all its fields.
    std::size_t bytes() const { return bytes_.size(); }
    // The fields of row r, as views into the batch.
    void fields(std::size_t r, std::vector<std::string_view>& out) const;
    void clear();

    void add_field(const char* data, std::size_t size);
    void end_row() { row_ends_.push_back(static_cast<std::uint32_t>(field_ends_.size())); }

private:
    std::string bytes_;
    std::vector<std::size_t> field_ends_;
    std::vector<std::uint32_t> row_ends_;  // fields so far at the end of each row
};

class CsvReader {
public:
    explicit CsvReader(std::istream& in, const CsvDialect& dialect = {});
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Appends whole rows until the batch holds at least `rows` rows or `bytes` bytes, or
    // the input ends; false when it added none. Empty lines are no rows; blanks are part of
    // the fields. Throws Failure when the input cannot be read or is not CSV (a stray or
    // unclosed quote).
    bool read(RowBatch& batch, std::size_t rows, std::size_t bytes = SIZE_MAX);

    // Rows read so far, for messages.
    std::uint64_t rows_read() const { return rows_read_; }
    // The dialect found at the start of the input (after the first read).
    const CsvDialect& dialect() const { return dialect_; }

private:
    void feed(const char* data, std::size_t size);

    void start(std::string_view& data);

    std::istream& in_;
    CsvDialect dialect_;
    std::unique_ptr<Recoder> recoder_;
    std::string decoded_;
    csv_parser* parser_;
    std::vector<char> buffer_;
    RowBatch* batch_ = nullptr;
    // The fields of the row being read: a row reaches a batch only whole.
    std::string row_bytes_;
    std::vector<std::size_t> row_field_ends_;
    std::uint64_t rows_read_ = 0;
    bool at_start_ = true;
    bool finished_ = false;
    static void on_field(void* data, std::size_t size, void* self);
    static void on_row(int, void* self);
};

// Appends a field, quoted (quotes doubled) when it holds the delimiter, a quote, a line
// break or blanks at either end.
void append_csv_field(std::string& out, std::string_view field, char delimiter = ',');

}  // namespace cli
