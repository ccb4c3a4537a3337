#include "records/csv.h"
#include "records/messages.h"

#include <csv.h>

#include <algorithm>
#include <cstring>
#include <istream>

#include "records/failure.h"

namespace records {

void RowBatch::fields(std::size_t r, std::vector<std::string_view>& out) const {
    out.clear();
    const std::size_t first = r == 0 ? 0 : row_ends_[r - 1];
    std::size_t start = first == 0 ? 0 : field_ends_[first - 1];
    for (std::size_t f = first; f < row_ends_[r]; ++f) {
        out.emplace_back(bytes_.data() + start, field_ends_[f] - start);
        start = field_ends_[f];
    }
}

void RowBatch::clear() {
    bytes_.clear();
    field_ends_.clear();
    row_ends_.clear();
    too_long_.clear();
}

void RowBatch::add_too_long_row() {
    too_long_.push_back(static_cast<std::uint32_t>(row_ends_.size()));
    end_row();
}

bool RowBatch::too_long(std::size_t r) const {
    return std::binary_search(too_long_.begin(), too_long_.end(), static_cast<std::uint32_t>(r));
}

void RowBatch::append_row(const RowBatch& from, std::size_t r) {
    if (from.too_long(r)) {
        add_too_long_row();
        return;
    }
    std::vector<std::string_view> fields;
    from.fields(r, fields);
    for (std::string_view f : fields) add_field(f.data(), f.size());
    end_row();
}

Message too_long_row_reason(bool header) {
    const std::string mib = std::to_string(kMostRowBytes >> 20);
    return header ? message("the header row is longer than {1} MiB and was not read", {mib})
                  : message("the row is longer than {1} MiB and was not read", {mib});
}

namespace {

// The CSV's fault after a row, the fault in words of both languages.
Message not_valid_after(std::uint64_t row, const Message& why) {
    const char* english = "the input is not valid CSV after row {1}: {2}";
    return {message(english, {std::to_string(row), why.english}).english, message(english, {std::to_string(row), why.german}).german};
}

}  // namespace

void RowBatch::add_field(const char* data, std::size_t size) {
    bytes_.append(data, size);
    field_ends_.push_back(bytes_.size());
}

InputFault::InputFault(Kind kind, std::uint64_t rows, Message reason)
    : Failure(kind == not_csv ? not_valid_after(rows, reason)
                              : message("the input cannot be read after row {1}", {std::to_string(rows)})),
      kind(kind), rows(rows), reason(std::move(reason)) {}

CsvRows::CsvRows(char delimiter, std::size_t most_row_bytes)
    : delimiter_(delimiter), most_row_bytes_(most_row_bytes), parser_(new csv_parser) {
    try {
        new_parser();
    } catch (...) {
        delete parser_;
        throw;
    }
}

void CsvRows::new_parser() {
    if (csv_init(parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) throw Failure("out of memory");
    // A blank outside quotes is part of its field: what passes through comes out as it came.
    csv_set_space_func(parser_, [](unsigned char) { return 0; });
    csv_set_delim(parser_, static_cast<unsigned char>(delimiter_));
}

CsvRows::~CsvRows() {
    csv_free(parser_);
    delete parser_;
}

void CsvRows::set_delimiter(char delimiter) {
    delimiter_ = delimiter;
    csv_set_delim(parser_, static_cast<unsigned char>(delimiter));
}

void CsvRows::restart() {
    csv_free(parser_);
    new_parser();
    row_bytes_.clear();
    row_field_ends_.clear();
    rows_ = 0;
    row_size_ = 0;
    in_quotes_ = passing_over_ = false;
}

void CsvRows::on_field(void* data, std::size_t size, void* self) {
    auto* r = static_cast<CsvRows*>(self);
    r->row_bytes_.append(static_cast<const char*>(data), size);
    r->row_field_ends_.push_back(r->row_bytes_.size());
}

void CsvRows::on_row(int, void* self) {
    auto* r = static_cast<CsvRows*>(self);
    std::size_t start = 0;
    for (std::size_t end : r->row_field_ends_) {
        r->batch_->add_field(r->row_bytes_.data() + start, end - start);
        start = end;
    }
    r->batch_->end_row();
    r->row_bytes_.clear();
    r->row_field_ends_.clear();
    ++r->rows_;
}

namespace {

// The delimiter of a header line: the most frequent of , ; and tab outside quotes.
char delimiter_of(std::string_view text) {
    std::size_t comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        comma += c == ',';
        semicolon += c == ';';
        tab += c == '\t';
    }
    if (semicolon > comma && semicolon >= tab) return ';';
    if (tab > comma && tab > semicolon) return '\t';
    return ',';
}

constexpr std::size_t kFirstBlock = 128;  // the parser's own

bool ends_row(char c) { return c == '\n' || c == '\r'; }

}  // namespace

void CsvRows::parse(std::string_view text) {
    // The parser grows a field's buffer by one block at a time: blocks as large as the
    // buffer make a long field cost linear time, not quadratic.
    csv_set_blk_size(parser_, std::max<std::size_t>(kFirstBlock, parser_->entry_size));
    if (csv_parse(parser_, text.data(), text.size(), on_field, on_row, this) != text.size())
        throw InputFault(InputFault::not_csv, rows_, untranslated(csv_strerror(csv_error(parser_))));
}

// Quotes counted as the parser takes them: in a valid file every quote opens or closes a
// quoted field or is one of a doubled pair, so a line break outside quotes ends the row.
std::size_t CsvRows::within_bound(std::string_view text) {
    // In locals: the bytes read could alias the members.
    std::size_t size = row_size_;
    bool quoted = in_quotes_;
    const std::size_t most = most_row_bytes_;
    std::size_t k = 0;
    for (; k < text.size(); ++k) {
        const char c = text[k];
        if (!quoted && ends_row(c)) {
            size = 0;
            continue;
        }
        if (size == most) break;
        ++size;
        quoted ^= c == '"';
    }
    row_size_ = size;
    in_quotes_ = quoted;
    return k;
}

void CsvRows::start_passing_over() {
    passing_over_ = true;
    // What the parser and the row hold of it goes.
    csv_free(parser_);
    new_parser();
    std::string().swap(row_bytes_);
    row_field_ends_.clear();
}

std::size_t CsvRows::pass_over(std::string_view text) {
    bool quoted = in_quotes_;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (!quoted && ends_row(c)) {
            in_quotes_ = false;
            end_too_long_row();
            return k;
        }
        quoted ^= c == '"';
    }
    in_quotes_ = quoted;
    return text.size();
}

void CsvRows::end_too_long_row() {
    passing_over_ = false;
    row_size_ = 0;
    batch_->add_too_long_row();
    ++rows_;
}

void CsvRows::feed(std::string_view text, RowBatch& batch) {
    batch_ = &batch;
    while (!text.empty()) {
        if (passing_over_) {
            text.remove_prefix(pass_over(text));
            continue;
        }
        const std::size_t n = within_bound(text);
        parse(text.substr(0, n));
        text.remove_prefix(n);
        if (!text.empty()) start_passing_over();
    }
}

void CsvRows::finish(RowBatch& batch) {
    batch_ = &batch;
    if (passing_over_ && !in_quotes_) end_too_long_row();
    if (passing_over_ || csv_fini(parser_, on_field, on_row, this) != 0)
        throw InputFault(InputFault::not_csv, rows_, message("a quoted field is not closed"));
}

CsvReader::CsvReader(std::istream& in, const CsvDialect& dialect, CsvResume resume)
    : in_(in), dialect_(dialect), rows_(dialect.delimiter, dialect.most_row_bytes), buffer_(1 << 16),
      ahead_(std::move(resume.read_ahead)), at_start_(!resume.within) {
    if (resume.within && dialect_.encoding != Encoding::utf8)
        recoder_ = std::make_unique<Recoder>(dialect_.encoding, Recoder::to_utf8);
}

void CsvReader::start(std::string_view& data) {
    at_start_ = false;
    // A byte order mark, as some spreadsheets write, is no part of the first name, and says
    // the text is UTF-8.
    if (data.substr(0, 3) == "\xEF\xBB\xBF") {
        data.remove_prefix(3);
        dialect_.encoding = Encoding::utf8;
    }
    if (dialect_.detect_delimiter) dialect_.delimiter = delimiter_of(data);
    rows_.set_delimiter(dialect_.delimiter);
    if (dialect_.encoding != Encoding::utf8) recoder_ = std::make_unique<Recoder>(dialect_.encoding, Recoder::to_utf8);
}

bool CsvReader::read(RowBatch& batch, std::size_t rows, std::size_t bytes) {
    const std::size_t before = batch.rows();
    while (!finished_ && batch.rows() - before < rows && batch.bytes() < bytes) {
        std::string_view data;
        bool ended = false;
        if (ahead_taken_ < ahead_.size()) {
            // The bytes read ahead, a buffer's worth at a time as from the stream.
            data = std::string_view(ahead_).substr(ahead_taken_, buffer_.size());
            ahead_taken_ += data.size();
        } else {
            if (!ahead_.empty()) std::string().swap(ahead_);
            in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
            const std::size_t n = static_cast<std::size_t>(in_.gcount());
            if (in_.bad()) throw InputFault(InputFault::unreadable, rows_.rows());
            data = std::string_view(buffer_.data(), n);
            ended = n == 0 || in_.eof();
        }
        if (at_start_ && !data.empty()) start(data);
        if (recoder_ && !data.empty()) {
            decoded_.clear();
            recoder_->append(decoded_, data, "the input");
            data = decoded_;
        }
        if (!data.empty()) rows_.feed(data, batch);
        if (ended) {
            finished_ = true;
            rows_.finish(batch);
        }
    }
    return batch.rows() > before;
}

namespace {

// Each byte of the word that equals c, as its top bit.
std::uint64_t bytes_equal(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ (0x0101010101010101ull * c);
    return ~(((x & kLow) + kLow) | x | kLow);
}

// The number of top bits set.
unsigned top_bits(std::uint64_t marks) { return static_cast<unsigned>(((marks >> 7) * 0x0101010101010101ull) >> 56); }

std::uint64_t word_at(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Quotes in the text, eight bytes at a time: the cut counts every byte of the input.
std::size_t quotes_in(std::string_view text) {
    std::size_t n = 0, k = 0;
    for (; k + 8 <= text.size(); k += 8) n += top_bits(bytes_equal(word_at(text.data() + k), '"'));
    for (; k < text.size(); ++k) n += text[k] == '"';
    return n;
}

// The length of the longest start of the text with at most `most` line break bytes.
std::size_t within_breaks(std::string_view text, std::size_t most) {
    std::size_t seen = 0, k = 0;
    for (; k + 8 <= text.size(); k += 8) {
        const std::uint64_t w = word_at(text.data() + k);
        const unsigned n = top_bits(bytes_equal(w, '\n') | bytes_equal(w, '\r'));
        if (seen + n > most) break;
        seen += n;
    }
    for (; k < text.size(); ++k) {
        if (ends_row(text[k]) && seen++ == most) return k;
    }
    return text.size();
}

}  // namespace

std::size_t whole_rows_end(std::string_view raw, std::size_t most_breaks) {
    std::size_t end = most_breaks >= raw.size() ? raw.size() : within_breaks(raw, most_breaks);
    // Back from the last break, each one's quotedness from the quotes before it.
    auto previous_break = [&](std::size_t before) {
        while (before > 0 && !ends_row(raw[before - 1])) --before;
        return before;  // just past the break, 0 for none
    };
    std::size_t at = previous_break(end);
    if (at == 0) return 0;
    bool quoted = quotes_in(raw.substr(0, at - 1)) % 2 != 0;
    while (quoted) {
        const std::size_t earlier = previous_break(at - 1);
        if (earlier == 0) return 0;
        quoted ^= quotes_in(raw.substr(earlier - 1, at - earlier)) % 2 != 0;
        at = earlier;
    }
    return at;
}

void append_csv_field(std::string& out, std::string_view field, char delimiter) {
    bool quote = !field.empty() && (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' ||
                                    field.back() == '\t');
    for (char c : field) quote = quote || c == delimiter || c == '"' || c == '\r' || c == '\n';
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace records
