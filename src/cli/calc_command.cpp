// brixo95 calc: one payroll case per CSV row, computed as the net pay form computes it.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/calc_header.h"
#include "cli/calc_rows.h"
#include "cli/entry.h"
#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/records.h"
#include "cli/settings.h"
#include "cli/xlsx_writer.h"
#include "tables/wage_rows.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr std::size_t kRowsPerBatch = 4096;
// A batch's input and output together, about; and all batches read and not yet written.
// Memory follows these, not the core count or the row width.
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
constexpr std::size_t kBytesInFlight = std::size_t{16} << 20;
constexpr std::uint64_t kProgressEvery = 1 << 17;

struct CalcOptions {
    std::string input = "-";
    std::optional<fs::path> stamm;
    std::string format = "csv";
    std::string output;  // -o: a file, - standard output; empty: standard output
    bool euro = false;
    CaseListOptions list;
    std::string output_delimiter;  // "," ";" "tab"; empty: the input's
    bool decimal_comma = false;
    std::size_t most_row_bytes = kMostRowBytes;
    bool explain = false;  // JSON Lines with each case's proof
};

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
    Pipeline(CsvReader& reader, Io& io, const ColumnPlan& plan, const CalcRowWriter& writer, const payroll::MasterData& m,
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
            io_.err << "\rbrixo95 calc: " << rows_written_ << " rows" << std::flush;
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
    Io& io_;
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
                    const payroll::MasterData& m, CommandOutput& out, RefusedRows& refused) {
    const std::string file = out.file().string();
    try {
        XlsxBook book(file, writer.names());
        std::vector<std::string_view> fields;
        std::string unused;
        std::uint64_t row = 2;  // the header is row 1
        do {
            for (std::size_t r = 0; r < batch.rows(); ++r, ++row) {
                const CaseRow c = compute_batch_row(plan, batch, r, fields, m);
                if (!c.error.empty()) refused.add(row, c.error);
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

// Reads, computes and writes every row (a workbook to `out`); returns whether any row was
// refused.
bool calculate(std::istream& in, Io& io, const CalcOptions& o, const payroll::MasterData& m,
               CommandOutput* out = nullptr) {
    CsvDialect dialect = dialect_of(o.list);
    dialect.most_row_bytes = o.most_row_bytes;
    CsvReader reader(in, dialect);
    RowBatch head;
    const ColumnPlan plan = read_header(reader, head, o.list.pass, o.euro, io.err);

    CalcStyle style{format_named(o.format), o.euro, {}};
    style.explain = o.explain;
    if (style.format == Format::xlsx && o.output.empty())
        throw Failure("--format xlsx needs -o FILE.xlsx (or -o - for standard output)");
    const bool decimal_comma = o.decimal_comma || o.list.excel;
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
        write_workbook(reader, first, plan, writer, m, *out, refused);
    } else {
        std::string text, encoded;
        writer.header(text);
        Recoder(output, Recoder::from_utf8).append(encoded, text, "the header");
        write_output(io.out, encoded);
        Pipeline pipeline(reader, io, plan, writer, m, output);
        refused = pipeline.run(first);
        if (!io.out.flush()) throw Failure("the output cannot be written");
    }
    if (io.err_is_terminal && reader.rows_read() - 1 >= kProgressEvery)
        io.err << "\rbrixo95 calc: " << reader.rows_read() - 1 << " rows\n";
    if (refused.count > 0) io.err << "brixo95: " << refused.summary() << '\n';
    return refused.count > 0;
}

bool calculate_into(std::istream& in, Io& io, const CalcOptions& o, const payroll::MasterData& m) {
    CommandOutput out(o.output, io);
    Io to(io.in, out.stream(), io.err);
    to.err_is_terminal = io.err_is_terminal;
    const bool refused = calculate(in, out.to_standard_output() ? io : to, o, m, &out);
    out.finish();
    return refused;
}

void run_calc(Io& io, const CalcOptions& o) {
    // The input claims standard input first, so that --stamm - is refused before a byte is read.
    std::istream* in = o.input == "-" ? &take_standard_input(io, "the CSV input") : nullptr;
    const payroll::MasterData m = load_settings(o.stamm, io);
    bool refused;
    if (in) {
        refused = calculate_into(*in, io, o, m);
    } else {
        std::error_code ec;
        if (fs::is_directory(o.input, ec)) throw Failure("the input " + o.input + " is a folder");
        std::ifstream in(o.input, std::ios::binary);
        if (!in) throw Failure("the input " + o.input + " cannot be opened");
        refused = calculate_into(in, io, o, m);
    }
    io.status = refused ? status_refused : status_ok;
    io.ran = true;
}

// Names as lines of the help, indented, separated by commas, the last followed by `end`.
std::string wrapped(const std::vector<std::string>& names, const char* end) {
    constexpr std::size_t kWidth = 84;
    std::string out, line = " ";
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string word = " " + names[k] + (k + 1 < names.size() ? "," : end);
        if (line.size() + word.size() > kWidth) {
            out += line + "\n";
            line = " ";
        }
        line += word;
    }
    return out + line + "\n";
}

}  // namespace

bool calculate_csv(std::istream& in, std::ostream& out, const CalcStyle& style, const payroll::MasterData& m) {
    std::ostream quiet(nullptr);
    Io io(in, out, quiet);
    CalcOptions o;  // calc's defaults, as `brixo95 calc` without options
    o.format = style.format == Format::jsonl ? "jsonl" : "csv";
    o.euro = style.euro;
    // The faces that stream calc bound their bodies: a row is as long as a body may be.
    o.most_row_bytes = SIZE_MAX;
    return calculate(in, io, o, m);
}

void add_calc_command(CLI::App& app, Io& io) {
    auto o = std::make_shared<CalcOptions>();
    CLI::App* calc = app.add_subcommand("calc", "Compute one payroll case per CSV row, exactly as the net pay form does");
    calc->add_option("input", o->input, "CSV file with a header row, or - for standard input (the default)")
        ->type_name("FILE");
    add_stamm_option(*calc, o->stamm);
    CLI::Option* format = calc->add_option("--format", o->format, "Output format: csv (default), jsonl or xlsx (with -o FILE.xlsx)");
    format->check(CLI::IsMember({"csv", "jsonl", "xlsx"}));
    calc->add_option("-o,--output", o->output, "Write the output to this file (- for standard output, the default)");
    calc->add_flag("--euro", o->euro, "Follow each amount column by its euro value (..._eur)");
    add_case_list_options(*calc, o->list);
    calc->add_option("--output-delimiter", o->output_delimiter,
                     "Field delimiter of CSV output (default: the input's; ; with --decimal-comma for , input)")
        ->check(CLI::IsMember({",", ";", "tab"}));
    calc->add_flag("--decimal-comma", o->decimal_comma, "Write CSV amounts with a decimal comma (2364,63)");
    calc->add_flag("--excel", o->list.excel,
                   "CSV as German Excel reads and writes it: ; delimiter, decimal comma, Windows-1252, CR LF; "
                   "a text Excel would take for a formula (=1+1) written after an apostrophe");
    // The names as the schema has them.
    std::vector<std::string> inputs, results;
    for (const payroll::CaseInput& in : payroll::case_inputs()) inputs.emplace_back(in.name);
    for (const brixo95::ResultField& r : brixo95::result_fields()) results.emplace_back(r.name);
    calc->footer(
        "Input columns (any order; tax_class and gross_wage are required, any other missing\n"
        "one takes the form's start value and is named on standard error, a missing\n"
        "taxable_wage the gross_wage, a missing insurable_wage the taxable_wage; other\n"
        "columns are passed through as they came):\n"
        "  direction (0 gross to net, 1 net to gross: gross_wage is then the wanted net),\n" +
        wrapped(inputs, ".") +
        "A column that only looks like an input (Tax_Class, gros_wage, Steuerklasse) is\n"
        "refused; --pass NAME passes it through on purpose.\n"
        "Values as the form takes them (a decimal comma is accepted); a value the form\n"
        "refuses leaves the row's results empty, says why in the column error and on\n"
        "standard error.\n"
        "Output: the input columns, then\n" +
        wrapped(results, ",") +
        "  with a direction column also found_gross and trials, then error. Amounts have\n"
        "  two decimals, rounded as the printed result sheet rounds them (strings in JSONL).\n"
        "CSV keeps the input's delimiter and character set; JSON Lines are UTF-8.\n"
        "Exit status: 0 every row computed, 1 some row refused, 2 could not run.\n"
        "Example:\n"
        "  brixo95 calc staff.csv --stamm Stamm.dat --euro > results.csv\n"
        "  printf 'tax_class,gross_wage\\n1,4000\\n' | brixo95 calc\n"
        "  brixo95 calc --excel Personal.csv > Ergebnis.csv   (German Excel, both ways)");
    calc->add_flag("--explain", o->explain,
                   "JSON Lines with each case's proof: calc's object and its steps (see brixo95 explain)");
    calc->callback([&io, o, format] {
        if (o->explain) {
            if ((format->count() > 0 && o->format != "jsonl") || o->list.excel || o->decimal_comma)
                throw Failure("--explain writes JSON Lines: not with " +
                              (format->count() > 0 && o->format != "jsonl" ? "--format " + o->format
                                                                          : std::string(o->list.excel ? "--excel" : "--decimal-comma")));
            o->format = "jsonl";
        }
        run_calc(io, *o);
    });
}

}  // namespace cli
