#include "records/calc_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "records/calc_rows.h"
#include "records/failure.h"
#include "records/messages.h"
#include "records/output.h"
#include "records/xlsx_writer.h"
#include "tables/wage_rows.h"

namespace records {

namespace {

constexpr std::size_t kRowsPerBatch = 4096;
// A batch's input and output together, about; and all batches read and not yet written.
// Memory follows these, not the core count or the row width.
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
constexpr std::size_t kBytesInFlight = std::size_t{16} << 20;
constexpr std::uint64_t kProgressEvery = 1 << 17;

struct Batch {
    RowBatch rows;
    std::string out;
    RefusedRows refused;
    std::uint64_t first_row = 0;  // the number of its first row in the input
    std::size_t weight = 0;       // its bytes in the budget
    std::future<void> done;
};

// Reads, computes and writes the rows in order: batches computed on every usable core
// while the next ones are read and the finished ones written, within a budget of bytes.
class Pipeline {
public:
    Pipeline(CsvReader& reader, const CalcStreams& io, const ColumnPlan& plan, const CalcRowWriter& writer, const payroll::MasterData& m,
             Encoding output)
        : reader_(reader), io_(io), plan_(plan), writer_(writer), m_(m), recoder_(output, Recoder::from_utf8) {
        // A row's weight: its input bytes, once read and once written, and its own output.
        rows_per_batch_ = std::clamp<std::size_t>(kBatchBytes / std::max<std::size_t>(1, writer.row_overhead()), 1,
                                                  kRowsPerBatch);
    }

    const RefusedRows& run(RowBatch& first) {
        const unsigned cores = tables::usable_cores();
        if (cores <= 1) return run_here(first);
        std::thread output([this] { write_in_order(); });
        try {
            read_batches(first, 2 * cores);
        } catch (...) {
            finish_reading(output);
            throw;
        }
        finish_reading(output);
        if (failed_) std::rethrow_exception(failed_);
        return refused_;
    }

private:
    bool fill(Batch& b, RowBatch* first) {
        b.rows.clear();
        b.out.clear();
        b.refused = {};
        b.first_row = next_row_;
        if (first)
            for (std::size_t r = 0; r < first->rows(); ++r) b.rows.append_row(*first, r);
        if (b.rows.rows() < rows_per_batch_) reader_.read(b.rows, rows_per_batch_ - b.rows.rows(), kBatchBytes / 2);
        b.weight = 2 * b.rows.bytes() + b.rows.rows() * writer_.row_overhead();
        next_row_ += b.rows.rows();
        return b.rows.rows() > 0;
    }

    void compute(Batch& b) const {
        CalcRowWriter writer = writer_;
        write_calc_rows(b.out, writer, plan_, b.rows, m_, b.first_row, b.refused);
    }

    void write(const Batch& b) {
        if (recoder_.copies()) {
            write_output(io_.out, b.out);
        } else {
            encoded_.clear();
            recoder_.append(encoded_, b.out, "the output");
            write_output(io_.out, encoded_);
        }
        refused_.add(b.refused);
        rows_written_ += b.rows.rows();
        if (io_.err_is_terminal && rows_written_ >= next_progress_) {
            io_.err << "\rbrixo95 calc: " << tr("{1} rows", {std::to_string(rows_written_)}) << std::flush;
            next_progress_ += kProgressEvery;
        }
    }

    const RefusedRows& run_here(RowBatch& first) {
        Batch b;
        for (RowBatch* f = &first; fill(b, f); f = nullptr) {
            compute(b);
            write(b);
        }
        return refused_;
    }

    void read_batches(RowBatch& first, std::size_t most_batches) {
        for (RowBatch* f = &first;; f = nullptr) {
            std::unique_ptr<Batch> b;
            {
                std::unique_lock lock(mutex_);
                // One batch always fits, however wide its rows.
                changed_.wait(lock, [&] {
                    return failed_ || queue_.empty() ||
                           (bytes_in_flight_ < kBytesInFlight && queue_.size() < most_batches);
                });
                if (failed_) return;
                if (spare_.empty()) {
                    b = std::make_unique<Batch>();
                } else {
                    b = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            if (!fill(*b, f)) return;
            Batch* raw = b.get();
            raw->done = std::async(std::launch::async, [this, raw] { compute(*raw); });
            std::lock_guard lock(mutex_);
            bytes_in_flight_ += raw->weight;
            queue_.push_back(std::move(b));
            changed_.notify_all();
        }
    }

    void finish_reading(std::thread& output) {
        {
            std::lock_guard lock(mutex_);
            reading_done_ = true;
            changed_.notify_all();
        }
        output.join();
    }

    void write_in_order() {
        for (;;) {
            Batch* b;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !queue_.empty() || reading_done_; });
                if (queue_.empty()) return;
                b = queue_.front().get();
            }
            try {
                b->done.get();
                if (!failed_) write(*b);
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (!failed_) failed_ = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            bytes_in_flight_ -= b->weight;
            std::unique_ptr<Batch> done = std::move(queue_.front());
            queue_.pop_front();
            // A batch that held a very wide row gives its memory back.
            if (done->rows.bytes() <= kBatchBytes && done->out.capacity() <= 2 * kBatchBytes)
                spare_.push_back(std::move(done));
            changed_.notify_all();
        }
    }

    CsvReader& reader_;
    CalcStreams io_;
    const ColumnPlan& plan_;
    const CalcRowWriter& writer_;
    const payroll::MasterData& m_;
    std::size_t rows_per_batch_;
    std::uint64_t next_row_ = 2;  // the header is row 1

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Batch>> queue_;  // read, in input order; the front is written next
    std::vector<std::unique_ptr<Batch>> spare_;
    std::size_t bytes_in_flight_ = 0;
    bool reading_done_ = false;
    std::exception_ptr failed_;

    // The writer's own.
    Recoder recoder_;
    std::string encoded_;
    RefusedRows refused_;
    std::uint64_t rows_written_ = 0, next_progress_ = kProgressEvery;
};

void write_workbook(CsvReader& reader, RowBatch& batch, const ColumnPlan& plan, CalcRowWriter& writer,
                    const payroll::MasterData& m, CommandOutput& out, RefusedRows& refused, bool german_sheet) {
    const std::string file = out.file().string();
    try {
        XlsxBook book(file, writer.names(), german_sheet ? kGermanSheetName : nullptr);
        std::vector<std::string_view> fields;
        std::string unused;
        std::uint64_t row = 2;  // the header is row 1
        const brixo95::Language language = message_language();
        do {
            for (std::size_t r = 0; r < batch.rows(); ++r, ++row) {
                if (passed_over(plan, batch, r, fields, refused)) continue;
                const CaseRow c = compute_batch_row(plan, batch, r, fields, m);
                if (!c.error.empty()) refused.add(row, reason_in(c, language));
                writer.row(unused, fields, c);
                book.row(writer.cells());
            }
            batch.clear();
        } while (reader.read(batch, kRowsPerBatch, kBatchBytes / 2));
        book.close();
    } catch (const Failure& e) {
        // The library writes the output's temporary file: the message names the output.
        std::string what = e.what();
        if (const std::size_t at = what.find(file); at != std::string::npos) what.replace(at, file.size(), out.shown());
        throw Failure(what);
    }
}

}  // namespace

bool calculate(std::istream& in, const CalcStreams& io, const CalcOptions& o, const payroll::MasterData& m,
               CommandOutput* out) {
    CsvDialect dialect = dialect_of(o.list);
    dialect.most_row_bytes = o.most_row_bytes;
    CsvReader reader(in, dialect);
    RowBatch head;
    ColumnPlan plan = read_header(reader, head, o.list.pass, o.euro, io.err, {}, o.employer);
    plan.reading = o.german_values ? brixo95::NumberReading::german : o.list.reading();
    plan.pass_over_empty_rows = o.list.reading() == brixo95::NumberReading::german;

    CalcStyle style{format_named(o.format), o.euro, {}, o.list.output_headings()};
    if (style.format == Format::jsonl) style.headings = Headings::code;  // JSON keys are the code names
    style.explain = o.explain;
    style.german_errors = o.german_errors;
    if (style.format == Format::xlsx && o.output.empty())
        throw Failure("--format xlsx needs -o FILE.xlsx (or -o - for standard output)", {});
    const bool decimal_comma = o.list.decimal_comma || o.list.excel;
    style.csv.decimal_comma = decimal_comma;
    style.csv.crlf = o.list.excel;
    style.csv.formulas_as_text = o.list.excel;
    const char found = reader.dialect().delimiter;
    style.csv.delimiter = !o.output_delimiter.empty() ? delimiter_named(o.output_delimiter)
                          : decimal_comma && found == ','  ? ';'
                                                           : found;
    // JSON Lines are UTF-8 whatever the input was.
    const Encoding output = style.format == Format::csv ? encoding_named(o.list.excel && o.list.encoding == "utf-8" ? "cp1252" : o.list.encoding)
                                                        : Encoding::utf8;
    CalcRowWriter writer(plan, style);

    // The rows that came with the header start the first batch.
    RowBatch first;
    for (std::size_t r = 1; r < head.rows(); ++r) first.append_row(head, r);
    RefusedRows refused;
    if (style.format == Format::xlsx) {
        write_workbook(reader, first, plan, writer, m, *out, refused, style.headings == Headings::german);
    } else {
        std::string text, encoded;
        writer.header(text);
        Recoder(output, Recoder::from_utf8).append(encoded, text, "the header");
        write_output(io.out, encoded);
        Pipeline pipeline(reader, io, plan, writer, m, output);
        refused = pipeline.run(first);
        if (!io.out.flush()) throw Failure("the output cannot be written", {});
    }
    if (io.err_is_terminal && reader.rows_read() - 1 >= kProgressEvery)
        io.err << "\rbrixo95 calc: " << tr("{1} rows", {std::to_string(reader.rows_read() - 1)}) << '\n';
    refused.tell(io.err);
    return refused.count > 0;
}

bool calculate_csv(std::istream& in, std::ostream& out, const CalcStyle& style, const payroll::MasterData& m,
                   brixo95::NumberReading values, bool employer) {
    std::ostream quiet(nullptr);
    const CalcStreams io{out, quiet};
    CalcOptions o;  // calc's defaults, as `brixo95 calc` without options
    o.format = style.format == Format::jsonl ? "jsonl" : "csv";
    o.euro = style.euro;
    o.employer = employer;
    o.german_values = values == brixo95::NumberReading::german;
    // The faces that stream calc bound their bodies: a row is as long as a body may be.
    o.most_row_bytes = SIZE_MAX;
    return calculate(in, io, o, m);
}

}  // namespace records
