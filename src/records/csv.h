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

#include "records/failure.h"
#include "records/messages.h"
#include "records/text_encoding.h"

struct csv_parser;

namespace records {

// The longest row read, as UTF-8 with its quotes and delimiters: a longer one is passed
// over unread (one line of a gigabyte would otherwise be held several times over).
inline constexpr std::size_t kMostRowBytes = std::size_t{16} << 20;

// How a CSV file is written: its field delimiter and character set.
struct CsvDialect {
    char delimiter = ',';
    bool detect_delimiter = false;  // the most frequent of , ; and tab in the header line
    Encoding encoding = Encoding::utf8;  // a UTF-8 byte order mark overrides it
    std::size_t most_row_bytes = kMostRowBytes;
};

// Why a row longer than kMostRowBytes has no values: "the row is longer than 16 MiB ...".
Message too_long_row_reason(bool header = false);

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
    // A row past the reader's bound: no values, only its place.
    void add_too_long_row();
    bool too_long(std::size_t r) const;
    // Row r of another batch, its values or its fault.
    void append_row(const RowBatch& from, std::size_t r);

private:
    std::string bytes_;
    std::vector<std::size_t> field_ends_;
    std::vector<std::uint32_t> row_ends_;  // fields so far at the end of each row
    std::vector<std::uint32_t> too_long_;  // the rows past the bound, in order
};

// The input is not CSV, or cannot be read, after some rows: the message counts them from
// the start of what was parsed, and after() counts them from the input's start for a
// piece of it parsed on its own.
struct InputFault : Failure {
    enum Kind { not_csv, unreadable };
    InputFault(Kind kind, std::uint64_t rows, Message reason = {});
    InputFault after(std::uint64_t rows_before) const { return {kind, rows_before + rows, reason}; }
    Kind kind;
    std::uint64_t rows;
    Message reason;  // the CSV's fault
};

// CSV text parsed into rows as it comes, piece by piece: whole rows reach the batch, a row
// past the bound only as its place, what it holds passed over. Empty lines are no rows;
// blanks are part of the fields. Throws InputFault (not_csv) for a stray or unclosed quote.
class CsvRows {
public:
    CsvRows(char delimiter, std::size_t most_row_bytes);
    ~CsvRows();
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    // Before the first byte.
    void set_delimiter(char delimiter);
    void feed(std::string_view text, RowBatch& batch);
    // The text's end: its last row if no line break ended it.
    void finish(RowBatch& batch);
    // Afresh, for another text.
    void restart();
    std::uint64_t rows() const { return rows_; }

private:
    void parse(std::string_view text);
    // How many bytes of text keep the row being read within the bound.
    std::size_t within_bound(std::string_view text);
    // Past the bound: the row's start is dropped, its rest passed over up to its end.
    void start_passing_over();
    std::size_t pass_over(std::string_view text);
    void end_too_long_row();
    void new_parser();
    static void on_field(void* data, std::size_t size, void* self);
    static void on_row(int, void* self);

    char delimiter_;
    std::size_t most_row_bytes_;
    csv_parser* parser_;
    RowBatch* batch_ = nullptr;
    // The fields of the row being read: a row reaches a batch only whole.
    std::string row_bytes_;
    std::vector<std::size_t> row_field_ends_;
    std::uint64_t rows_ = 0;
    // The row being read as the bound sees it: its bytes so far and whether in quotes.
    std::size_t row_size_ = 0;
    bool in_quotes_ = false;
    bool passing_over_ = false;
};

// Where a reader takes up its input: bytes already taken from the stream, read first; and
// whether they start within the input, at a row's start, the dialect then as found at
// its start.
struct CsvResume {
    std::string read_ahead;
    bool within = false;
};

class CsvReader {
public:
    explicit CsvReader(std::istream& in, const CsvDialect& dialect = {}, CsvResume resume = {});
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Appends whole rows until the batch holds at least `rows` rows or `bytes` bytes, or
    // the input ends; false when it added none. Empty lines are no rows; blanks are part of
    // the fields; a row past the dialect's bound is added as too long, and what it holds
    // is passed over. Throws Failure when the input cannot be read or is not CSV (a stray
    // or unclosed quote).
    bool read(RowBatch& batch, std::size_t rows, std::size_t bytes = SIZE_MAX);

    // Rows read so far, for messages.
    std::uint64_t rows_read() const { return rows_.rows(); }
    // The dialect found at the start of the input (after the first read).
    const CsvDialect& dialect() const { return dialect_; }

private:
    void start(std::string_view& data);

    std::istream& in_;
    CsvDialect dialect_;
    std::unique_ptr<Recoder> recoder_;
    std::string decoded_;
    CsvRows rows_;
    std::vector<char> buffer_;
    std::string ahead_;
    std::size_t ahead_taken_ = 0;
    bool at_start_ = true;
    bool finished_ = false;
};

// Raw CSV bytes that start at a row's start, cut after a row: the end of the last line
// break outside quotes among the first `most_breaks` line break bytes (CR or LF, quoted
// or not); 0 when there is none. Every quote opens or closes a quoted field or is
// one of a doubled pair, in CSV that parses, so their count says whether a break is
// quoted; in UTF-8, Windows-1252 and Latin-1 alike.
std::size_t whole_rows_end(std::string_view raw, std::size_t most_breaks = SIZE_MAX);

// Appends a field, quoted (quotes doubled) when it holds the delimiter, a quote, a line
// break or blanks at either end.
void append_csv_field(std::string& out, std::string_view field, char delimiter = ',');

}  // namespace records
