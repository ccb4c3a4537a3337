#include "records/calc_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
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
// A batch's input and output together, about, where the rows are read in turn.
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
// A piece of the input: read to this size, then cut after its last whole row; its rows
// also at most as many as make this much output, about. A piece in flight holds both.
constexpr std::size_t kPieceBytes = std::size_t{128} << 10;
constexpr std::size_t kPieceOutput = std::size_t{256} << 10;
// No row's end within this many bytes: the rest of the input is read in turn, where the
// bound on a row's length keeps a longer row out of memory.
constexpr std::size_t kMostPieceBytes = std::size_t{4} << 20;
// Pieces in flight (read and not yet written): two for each worker, so that while one is
// held up on the piece due next (by other programs on a busy machine) the others run on
// ahead; and some to spare. Each slot of the window keeps its buffers.
constexpr unsigned kPiecesPerWorker = 2;
constexpr unsigned kSpareJobs = 4;
// And the pieces done and waiting to be written at most about this many bytes for each
// worker, input and output: wide rows make large pieces.
constexpr std::size_t kWaitingBytesPerWorker = std::size_t{512} << 10;
// A worker parses and computes a piece this much at a time; the first piece, which the
// header's reader parses, is read to this size too.
constexpr std::size_t kSliceBytes = std::size_t{64} << 10;
constexpr std::uint64_t kProgressEvery = 1 << 17;

// Rows to compute and write: a piece of the input cut after a row, or rows read in turn.
struct Job {
    std::string raw;
    RowBatch rows;
    bool parsed = false;       // rows, not raw
    bool last = false;         // the input ends with the piece
    std::uint64_t origin = 0;  // rows its reader had read before it: its faults count from there
    // The worker's.
    std::string out;
    RefusedRows refused;  // rows numbered from 0, the job's first
    std::uint64_t rows_read = 0;
    std::exception_ptr failed;
    bool done = false;
    std::size_t weight = 0;  // its bytes, once done
};

// The input stream tied to no output while calc runs.
class Untied {
public:
    explicit Untied(std::istream& in) : in_(in), tied_(in.tie(nullptr)) {}
    ~Untied() { in_.tie(tied_); }
    Untied(const Untied&) = delete;
    Untied& operator=(const Untied&) = delete;

private:
    std::istream& in_;
    std::ostream* tied_;
};

bool holds_a_row(std::string_view raw) {
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    return raw.find_first_not_of("\r\n") != std::string_view::npos;
}

// The input, read by one thread at a time: cut into pieces after a row for the workers to
// parse while its rows fit a piece; else read in turn, through a reader, from the row too
// long for a piece on (and wholly so for a workbook).
class Input {
public:
    Input(std::istream& in, const CsvDialect& dialect) : in_(in), dialect_(dialect) {}

    // The reader of the header: of the first piece when the input is read in pieces.
    CsvReader& start(bool in_pieces) {
        if (!in_pieces) {
            reader_.emplace(in_, dialect_);
            in_turn_ = true;
            return *reader_;
        }
        std::string raw;
        const std::size_t cut = fill_piece(raw, SIZE_MAX, true);
        if (cut == 0) {
            reader_.emplace(in_, dialect_, CsvResume{std::move(raw)});
            in_turn_ = true;
            return *reader_;
        }
        carry_.assign(raw, cut);
        raw.resize(cut);
        // The piece ends at a row's end, or the input's: its reader's input ends there too.
        reader_.emplace(none_, dialect_, CsvResume{std::move(raw)});
        return *reader_;
    }

    // After the header: the rows of the first piece, or those that came with the header.
    void take_first(RowBatch& first) {
        if (!in_turn_)
            while (reader_->read(first, SIZE_MAX)) {
            }
    }

    // Whether rows may follow those of the first piece.
    bool more() const { return in_turn_ || !ended_ || !carry_.empty(); }

    // The next rows into the job; false at the input's end. Throws as reading fails.
    bool next(Job& job, std::size_t most_breaks, std::size_t batch_rows) {
        job.rows.clear();
        job.raw.clear();
        job.last = false;
        if (in_turn_) {
            job.parsed = true;
            job.origin = reader_->rows_read();
            return reader_->read(job.rows, batch_rows, kBatchBytes / 2);
        }
        job.parsed = false;
        job.origin = 0;
        if (ended_ && carry_.empty()) return false;
        const std::size_t cut = fill_piece(job.raw, most_breaks, false);
        if (ended_ && cut == job.raw.size()) {
            job.last = true;
            return cut > 0;
        }
        if (cut == 0) {
            // A row too long for a piece: the rest in turn, from its start.
            CsvDialect found = reader_->dialect();
            found.detect_delimiter = false;
            reader_.reset();
            reader_.emplace(in_, found, CsvResume{std::move(job.raw), true});
            in_turn_ = true;
            return next(job, most_breaks, batch_rows);
        }
        // Read about what the next piece takes: what is read past a cut is copied again.
        const std::size_t carried = job.raw.size() - cut;
        target_ = carried > job.raw.size() / 16 ? std::max(kSliceBytes, cut + cut / 8) : std::min(kPieceBytes, 2 * target_);
        carry_.assign(job.raw, cut);
        job.raw.resize(cut);
        return true;
    }

private:
    // The carried bytes and more into raw, until it holds a whole row; where to cut it, 0
    // when no row ends within kMostPieceBytes. At the input's end all of it.
    std::size_t fill_piece(std::string& raw, std::size_t most_breaks, bool first) {
        raw.swap(carry_);
        carry_.clear();
        for (std::size_t want = target_;; want = raw.size() + kPieceBytes) {
            if (!ended_ && raw.size() < want) read(raw, want - raw.size());
            if (ended_) return raw.size();
            std::size_t cut = whole_rows_end(raw, most_breaks);
            // A row of many line breaks is still one row.
            if (cut == 0 && most_breaks != SIZE_MAX) cut = whole_rows_end(raw);
            if (cut > 0 && (!first || holds_a_row(std::string_view(raw).substr(0, cut)))) return cut;
            if (raw.size() >= kMostPieceBytes) return 0;
        }
    }

    void read(std::string& raw, std::size_t n) {
        const std::size_t had = raw.size();
        raw.resize(had + n);
        in_.read(raw.data() + had, static_cast<std::streamsize>(n));
        const std::size_t got = static_cast<std::size_t>(in_.gcount());
        raw.resize(had + got);
        if (in_.bad()) throw InputFault(InputFault::unreadable, 0);
        if (got < n || in_.eof()) ended_ = true;
    }

    std::istream& in_;
    CsvDialect dialect_;
    std::istringstream none_;
    std::optional<CsvReader> reader_;
    bool in_turn_ = false;
    bool ended_ = false;
    std::string carry_;  // read after the last cut
    std::size_t target_ = kSliceBytes;
};

// Reads, computes and writes the rows in order on a pool of workers made once: each
// takes the next piece of the input (one at a time), parses and computes it, and writes
// what is next in order (one at a time), within a window of pieces in flight.
class Pipeline {
public:
    Pipeline(Input& input, const CalcStreams& io, const ColumnPlan& plan, const CalcRowWriter& writer,
             const payroll::MasterData& m, Encoding output, CsvDialect found, unsigned workers)
        : input_(input), io_(io), plan_(plan), writer_(writer), m_(m), output_(output), found_(found),
          workers_(workers), window_(kPiecesPerWorker * workers + kSpareJobs), slots_(window_) {
        // A row's weight: its input bytes, once read and once written, and its own output.
        rows_per_batch_ = std::clamp<std::size_t>(kBatchBytes / std::max<std::size_t>(1, writer.row_overhead()), 1,
                                                  kRowsPerBatch);
        most_breaks_ = std::max<std::size_t>(64, kPieceOutput / std::max<std::size_t>(1, writer.row_overhead()));
        for (auto& slot : slots_) slot = std::make_unique<Job>();
    }

    const RefusedRows& run(RowBatch& first) {
        Job& job = *slots_[0];
        std::swap(job.rows, first);
        job.parsed = true;
        job.origin = 0;
        next_index_ = 1;
        in_flight_ = 1;
        first_pending_ = true;
        std::vector<std::thread> threads;
        try {
            // An input the first piece holds is computed here.
            const unsigned count = input_.more() ? workers_ : 1;
            for (unsigned k = 1; k < count; ++k) threads.emplace_back([this] { work(); });
        } catch (...) {
            stop(std::current_exception());
        }
        work();
        for (std::thread& t : threads) t.join();
        if (failed_) std::rethrow_exception(failed_);
        return refused_;
    }

    std::uint64_t rows() const { return rows_before_ - 1; }

private:
    struct Worker {
        Worker(const Pipeline& p)
            : parser(p.found_.delimiter, p.found_.most_row_bytes), encoder(p.output_, Recoder::from_utf8),
              writer(p.writer_) {
            if (p.found_.encoding != Encoding::utf8) decoder = std::make_unique<Recoder>(p.found_.encoding, Recoder::to_utf8);
        }
        CsvRows parser;
        std::unique_ptr<Recoder> decoder;
        Recoder encoder;
        CalcRowWriter writer;
        RowBatch batch;
        std::string decoded, text;
    };

    void work() {
        std::unique_ptr<Worker> w;
        try {
            w = std::make_unique<Worker>(*this);
        } catch (...) {
            stop(std::current_exception());
            return;
        }
        while (Job* job = take()) {
            if (!job->failed) compute(*w, *job);
            commit(*job);
        }
    }

    Job& slot(std::uint64_t index) { return *slots_[index % window_]; }

    // The next job, read while this thread holds the input; null when there is none.
    Job* take() {
        std::unique_lock lock(mutex_);
        if (first_pending_) {
            first_pending_ = false;
            return &slot(0);
        }
        changed_.wait(lock, [&] {
            return stopped_ || input_done_ ||
                   (!reading_ && in_flight_ < window_ && waiting_bytes_ < kWaitingBytesPerWorker * workers_);
        });
        if (stopped_ || input_done_) return nullptr;
        reading_ = true;
        Job& job = slot(next_index_);
        lock.unlock();
        bool got = true;
        job.failed = nullptr;
        try {
            got = input_.next(job, most_breaks_, rows_per_batch_);
        } catch (...) {
            job.failed = std::current_exception();
        }
        lock.lock();
        reading_ = false;
        if (job.failed || !got) input_done_ = true;
        changed_.notify_all();
        if (!got && !job.failed) return nullptr;
        ++next_index_;
        ++in_flight_;
        return &job;
    }

    void compute(Worker& w, Job& job) {
        job.out.clear();
        job.refused = {};
        try {
            if (job.parsed) {
                write_rows(w, job, job.rows, 0);
                job.rows_read = job.rows.rows();
                return;
            }
            w.parser.restart();
            const std::string_view raw = job.raw;
            for (std::size_t at = 0; at < raw.size(); at += kSliceBytes) {
                std::string_view text = raw.substr(at, kSliceBytes);
                if (w.decoder) {
                    w.decoded.clear();
                    w.decoder->append(w.decoded, text, "the input");
                    text = w.decoded;
                }
                const std::uint64_t before = w.parser.rows();
                w.parser.feed(text, w.batch);
                write_rows(w, job, w.batch, before);
                w.batch.clear();
            }
            if (job.last) {
                const std::uint64_t before = w.parser.rows();
                w.parser.finish(w.batch);
                write_rows(w, job, w.batch, before);
                w.batch.clear();
            }
            job.rows_read = w.parser.rows();
        } catch (...) {
            w.batch.clear();
            job.failed = std::current_exception();
        }
    }

    void write_rows(Worker& w, Job& job, const RowBatch& rows, std::uint64_t first_row) {
        if (w.encoder.copies()) {
            write_calc_rows(job.out, w.writer, plan_, rows, m_, first_row, job.refused);
            return;
        }
        w.text.clear();
        write_calc_rows(w.text, w.writer, plan_, rows, m_, first_row, job.refused);
        w.encoder.append(job.out, w.text, "the output");
    }

    // The job is done: whoever finds the next one in order done writes it and those after.
    void commit(Job& job) {
        job.weight = job.raw.size() + job.rows.bytes() + job.out.size();
        std::unique_lock lock(mutex_);
        job.done = true;
        waiting_bytes_ += job.weight;
        if (writing_ || &job != &slot(next_write_)) return;
        writing_ = true;
        for (;;) {
            Job& next = slot(next_write_);
            if (next_write_ == next_index_ || !next.done) break;
            const bool ended = failed_ != nullptr;
            lock.unlock();
            std::exception_ptr failed;
            if (!ended) {
                try {
                    write(next);
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            give_back(next);
            lock.lock();
            if (failed) {
                failed_ = failed;
                stopped_ = true;
            }
            next.done = false;
            waiting_bytes_ -= next.weight;
            ++next_write_;
            --in_flight_;
            changed_.notify_all();
        }
        writing_ = false;
    }

    // In order: its output, its refusals numbered in the input, or the fault that ends the run.
    void write(const Job& job) {
        if (job.failed) {
            try {
                std::rethrow_exception(job.failed);
            } catch (const InputFault& e) {
                throw e.after(rows_before_ - job.origin);
            }
        }
        write_output(io_.out, job.out);
        refused_.add(job.refused, rows_before_ + 1);
        rows_before_ += job.rows_read;
        if (io_.err_is_terminal && rows() >= next_progress_) {
            io_.err << "\rbrixo95 calc: " << tr("{1} rows", {std::to_string(rows())}) << std::flush;
            next_progress_ += kProgressEvery;
        }
    }

    // A job keeps its buffers for the next one in its slot, but not those of large pieces
    // (wide rows): the window holds many slots.
    static void give_back(Job& job) {
        if (job.raw.capacity() > kPieceBytes + kSliceBytes) std::string().swap(job.raw);
        if (job.out.capacity() > kPieceOutput) std::string().swap(job.out);
        if (job.rows.bytes() > kBatchBytes) job.rows = RowBatch();
        job.failed = nullptr;
    }

    void stop(std::exception_ptr failed) {
        std::lock_guard lock(mutex_);
        if (!failed_) failed_ = failed;
        stopped_ = true;
        changed_.notify_all();
    }

    Input& input_;
    CalcStreams io_;
    const ColumnPlan& plan_;
    const CalcRowWriter& writer_;
    const payroll::MasterData& m_;
    const Encoding output_;
    const CsvDialect found_;
    const unsigned workers_;
    const std::size_t window_;
    std::size_t rows_per_batch_, most_breaks_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Job>> slots_;  // job i in slot i % window_
    std::uint64_t next_index_ = 0, next_write_ = 0;
    std::size_t in_flight_ = 0;      // taken and not yet written
    std::size_t waiting_bytes_ = 0;  // of those done and not yet written
    bool first_pending_ = false, reading_ = false, writing_ = false, input_done_ = false, stopped_ = false;
    std::exception_ptr failed_;

    // The writer's (one at a time).
    RefusedRows refused_;
    std::uint64_t rows_before_ = 1;  // the header is row 1
    std::uint64_t next_progress_ = kProgressEvery;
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
    // Standard input flushes standard output before each read: from the thread reading,
    // while another writes.
    const Untied untied(in);
    CsvDialect dialect = dialect_of(o.list);
    dialect.most_row_bytes = o.most_row_bytes;
    const Format format = format_named(o.format);
    // A workbook is written in turn; its rows are read so.
    Input input(in, dialect);
    CsvReader& reader = input.start(format != Format::xlsx);
    RowBatch head;
    ColumnPlan plan = read_header(reader, head, o.list.pass, o.euro, io.err, {}, o.employer);
    plan.reading = o.german_values ? brixo95::NumberReading::german : o.list.reading();
    plan.pass_over_empty_rows = o.list.reading() == brixo95::NumberReading::german;

    CalcStyle style{format, o.euro, {}, o.list.output_headings()};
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
    std::uint64_t rows = 0;
    if (style.format == Format::xlsx) {
        write_workbook(reader, first, plan, writer, m, *out, refused, style.headings == Headings::german);
        rows = reader.rows_read() - 1;
    } else {
        input.take_first(first);
        CsvDialect found = reader.dialect();
        std::string text, encoded;
        writer.header(text);
        Recoder(output, Recoder::from_utf8).append(encoded, text, "the header");
        write_output(io.out, encoded);
        Pipeline pipeline(input, io, plan, writer, m, output, found, o.workers ? o.workers : tables::usable_cores());
        refused = pipeline.run(first);
        rows = pipeline.rows();
        if (!io.out.flush()) throw Failure("the output cannot be written");
    }
    if (io.err_is_terminal && rows >= kProgressEvery) io.err << "\rbrixo95 calc: " << tr("{1} rows", {std::to_string(rows)}) << '\n';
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
