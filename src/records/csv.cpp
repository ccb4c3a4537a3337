#include "records/csv.h"
#include "records/messages.h"

#include <csv.h>

#include <algorithm>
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

CsvReader::CsvReader(std::istream& in, const CsvDialect& dialect)
    : in_(in), dialect_(dialect), parser_(new csv_parser), buffer_(1 << 16) {
    try {
        new_parser();
    } catch (...) {
        delete parser_;
        throw;
    }
}

void CsvReader::new_parser() {
    if (csv_init(parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) throw Failure("out of memory");
    // A blank outside quotes is part of its field: what passes through comes out as it came.
    csv_set_space_func(parser_, [](unsigned char) { return 0; });
    csv_set_delim(parser_, static_cast<unsigned char>(dialect_.delimiter));
}

CsvReader::~CsvReader() {
    csv_free(parser_);
    delete parser_;
}

void CsvReader::on_field(void* data, std::size_t size, void* self) {
    auto* r = static_cast<CsvReader*>(self);
    r->row_bytes_.append(static_cast<const char*>(data), size);
    r->row_field_ends_.push_back(r->row_bytes_.size());
}

void CsvReader::on_row(int, void* self) {
    auto* r = static_cast<CsvReader*>(self);
    std::size_t start = 0;
    for (std::size_t end : r->row_field_ends_) {
        r->batch_->add_field(r->row_bytes_.data() + start, end - start);
        start = end;
    }
    r->batch_->end_row();
    r->row_bytes_.clear();
    r->row_field_ends_.clear();
    ++r->rows_read_;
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

}  // namespace

void CsvReader::start(std::string_view& data) {
    at_start_ = false;
    // A byte order mark, as some spreadsheets write, is no part of the first name, and says
    // the text is UTF-8.
    if (data.substr(0, 3) == "\xEF\xBB\xBF") {
        data.remove_prefix(3);
        dialect_.encoding = Encoding::utf8;
    }
    if (dialect_.detect_delimiter) dialect_.delimiter = delimiter_of(data);
    csv_set_delim(parser_, static_cast<unsigned char>(dialect_.delimiter));
    if (dialect_.encoding != Encoding::utf8) recoder_ = std::make_unique<Recoder>(dialect_.encoding, Recoder::to_utf8);
}

namespace {

constexpr std::size_t kFirstBlock = 128;  // the parser's own

}  // namespace

void CsvReader::parse(std::string_view data) {
    // The parser grows a field's buffer by one block at a time: blocks as large as the
    // buffer make a long field cost linear time, not quadratic.
    csv_set_blk_size(parser_, std::max<std::size_t>(kFirstBlock, parser_->entry_size));
    if (csv_parse(parser_, data.data(), data.size(), on_field, on_row, this) != data.size())
        throw Failure("the input is not valid CSV after row {1}: {2}",
                      {std::to_string(rows_read_), csv_strerror(csv_error(parser_))});
}

namespace {

bool ends_row(char c) { return c == '\n' || c == '\r'; }

}  // namespace

// Quotes counted as the parser takes them: in a valid file every quote opens or closes a
// quoted field or is one of a doubled pair, so a line break outside quotes ends the row.
std::size_t CsvReader::within_bound(std::string_view data) {
    // In locals: the bytes read could alias the members.
    std::size_t size = row_size_;
    bool quoted = in_quotes_;
    const std::size_t most = dialect_.most_row_bytes;
    std::size_t k = 0;
    for (; k < data.size(); ++k) {
        const char c = data[k];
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

void CsvReader::start_passing_over() {
    passing_over_ = true;
    // What the parser and the row hold of it goes.
    csv_free(parser_);
    new_parser();
    std::string().swap(row_bytes_);
    row_field_ends_.clear();
}

std::size_t CsvReader::pass_over(std::string_view data) {
    bool quoted = in_quotes_;
    for (std::size_t k = 0; k < data.size(); ++k) {
        const char c = data[k];
        if (!quoted && ends_row(c)) {
            in_quotes_ = false;
            end_too_long_row();
            return k;
        }
        quoted ^= c == '"';
    }
    in_quotes_ = quoted;
    return data.size();
}

void CsvReader::end_too_long_row() {
    passing_over_ = false;
    row_size_ = 0;
    batch_->add_too_long_row();
    ++rows_read_;
}

void CsvReader::feed(std::string_view data) {
    while (!data.empty()) {
        if (passing_over_) {
            data.remove_prefix(pass_over(data));
            continue;
        }
        const std::size_t n = within_bound(data);
        parse(data.substr(0, n));
        data.remove_prefix(n);
        if (!data.empty()) start_passing_over();
    }
}

bool CsvReader::read(RowBatch& batch, std::size_t rows, std::size_t bytes) {
    batch_ = &batch;
    const std::size_t before = batch.rows();
    while (!finished_ && batch.rows() - before < rows && batch.bytes() < bytes) {
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        std::size_t n = static_cast<std::size_t>(in_.gcount());
        if (in_.bad()) throw Failure("the input cannot be read after row {1}", {std::to_string(rows_read_)});
        std::string_view data(buffer_.data(), n);
        if (at_start_ && n > 0) start(data);
        if (recoder_ && !data.empty()) {
            decoded_.clear();
            recoder_->append(decoded_, data, "the input");
            data = decoded_;
        }
        if (!data.empty()) feed(data);
        if (n == 0 || in_.eof()) {
            finished_ = true;
            if (passing_over_ && !in_quotes_) end_too_long_row();
            if (passing_over_ || csv_fini(parser_, on_field, on_row, this) != 0)
                throw Failure(not_valid_after(rows_read_, message("a quoted field is not closed")));
        }
    }
    return batch.rows() > before;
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
