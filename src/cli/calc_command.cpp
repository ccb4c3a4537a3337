// brixo95 calc: one payroll case per CSV row, computed as the net pay form computes it.

#include <CLI/CLI.hpp>
#include <deque>
#include <fstream>
#include <future>
#include <memory>
#include <optional>

#include "cli/amounts.h"
#include "cli/case_rows.h"
#include "cli/commands.h"
#include "cli/csv.h"
#include "cli/records.h"
#include "cli/settings.h"
#include "tables/wage_rows.h"

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr std::size_t kRowsPerBatch = 4096;
constexpr std::uint64_t kProgressEvery = 1 << 17;

struct CalcOptions {
    std::string input = "-";
    std::optional<fs::path> stamm;
    std::string format = "csv";
    bool euro = false;
};

// The output of a plan: the input columns, the results, the error.
class RowWriter {
public:
    RowWriter(const ColumnPlan& plan, const CalcOptions& o)
        : plan_(plan), euro_(o.euro), records_(names(plan, o.euro), format_named(o.format)) {}

    void header(std::string& out) const { records_.header(out); }

    void row(std::string& out, const std::vector<std::string_view>& fields, const CaseRow& r) {
        records_.begin(out);
        for (std::size_t k = 0; k < plan_.names.size(); ++k) {
            if (k < fields.size()) records_.text(out, fields[k]);
            else records_.none(out);
        }
        const bool computed = r.error.empty();
        for (double a : r.amounts) amount(out, computed, a);
        if (plan_.searches()) {
            const bool searched = computed && r.trials > 0;
            amount(out, searched, r.found_gross);
            if (searched) records_.count(out, r.trials);
            else records_.none(out);
        }
        if (computed) records_.none(out);
        else records_.text(out, r.error);
        records_.end(out);
    }

private:
    static std::vector<std::string> names(const ColumnPlan& plan, bool euro) {
        std::vector<std::string> out = plan.names;
        for (std::string& name : result_columns(plan.searches(), euro)) out.push_back(std::move(name));
        return out;
    }

    // An amount as the sheet shows it, and its euro value after it; none when not shown.
    void amount(std::string& out, bool shown, double v) {
        if (!shown) {
            records_.none(out);
            if (euro_) records_.none(out);
            return;
        }
        records_.amount(out, v);
        if (euro_) records_.text(out, euro_amount(sheet_amount(v)));
    }

    const ColumnPlan& plan_;
    const bool euro_;
    RecordWriter records_;
};

struct Batch {
    RowBatch rows;
    std::string out;
    bool refused = false;
};

void compute_batch(Batch& b, const ColumnPlan& plan, const RowWriter& proto, const MasterData& m) {
    RowWriter writer = proto;
    std::vector<std::string_view> fields;
    b.out.clear();
    b.refused = false;
    for (std::size_t r = 0; r < b.rows.rows(); ++r) {
        b.rows.fields(r, fields);
        const CaseRow row = compute_row(plan, fields, m);
        b.refused = b.refused || !row.error.empty();
        writer.row(b.out, fields, row);
    }
}

// Reads, computes and writes every row; returns whether any row was refused.
bool calculate(std::istream& in, Io& io, const CalcOptions& o, const MasterData& m) {
    CsvReader reader(in);
    RowBatch head;
    std::vector<std::string_view> fields;
    if (!reader.read(head, 1)) throw Failure("no header: the input is empty");
    head.fields(0, fields);
    const ColumnPlan plan = plan_columns(std::vector<std::string>(fields.begin(), fields.end()), o.euro);
    const RowWriter writer(plan, o);
    std::string text;
    writer.header(text);
    write_output(io.out, text);

    // Batches computed on every usable core while the next ones are read; written in order.
    const unsigned cores = tables::usable_cores();
    const std::size_t window = 2 * cores;
    std::deque<std::pair<std::unique_ptr<Batch>, std::future<void>>> running;
    std::vector<std::unique_ptr<Batch>> spare;
    bool refused = false;
    std::uint64_t written = 0, next_progress = kProgressEvery;
    auto write_oldest = [&] {
        auto& [batch, done] = running.front();
        done.get();
        write_output(io.out, batch->out);
        refused = refused || batch->refused;
        written += batch->rows.rows();
        spare.push_back(std::move(batch));
        running.pop_front();
        if (io.err_is_terminal && written >= next_progress) {
            io.err << "\rbrixo95 calc: " << written << " rows" << std::flush;
            next_progress += kProgressEvery;
        }
    };

    // The rows that came with the header start the first batch.
    auto batch = std::make_unique<Batch>();
    for (std::size_t r = 1; r < head.rows(); ++r) {
        head.fields(r, fields);
        for (std::string_view f : fields) batch->rows.add_field(f.data(), f.size());
        batch->rows.end_row();
    }
    for (;;) {
        const bool more = reader.read(batch->rows, kRowsPerBatch - std::min(kRowsPerBatch - 1, batch->rows.rows()));
        if (batch->rows.rows() == 0 && !more) break;
        Batch* b = batch.get();
        if (cores <= 1) {
            compute_batch(*b, plan, writer, m);
            running.emplace_back(std::move(batch), std::async(std::launch::deferred, [] {}));
        } else {
            running.emplace_back(std::move(batch), std::async(std::launch::async, [b, &plan, &writer, &m] {
                                     compute_batch(*b, plan, writer, m);
                                 }));
        }
        while (running.size() >= window) write_oldest();
        if (!spare.empty()) {
            batch = std::move(spare.back());
            spare.pop_back();
            batch->rows.clear();
        } else {
            batch = std::make_unique<Batch>();
        }
        if (!more) break;
    }
    while (!running.empty()) write_oldest();
    if (!io.out.flush()) throw Failure("the output cannot be written");
    if (io.err_is_terminal && written >= kProgressEvery) io.err << "\rbrixo95 calc: " << written << " rows\n";
    return refused;
}

void run_calc(Io& io, const CalcOptions& o) {
    // The input claims standard input first, so that --stamm - is refused before a byte is read.
    std::istream* in = o.input == "-" ? &take_standard_input(io, "the CSV input") : nullptr;
    const MasterData m = load_settings(o.stamm, io);
    bool refused;
    if (in) {
        refused = calculate(*in, io, o, m);
    } else {
        std::error_code ec;
        if (fs::is_directory(o.input, ec)) throw Failure("the input " + o.input + " is a folder");
        std::ifstream in(o.input, std::ios::binary);
        if (!in) throw Failure("the input " + o.input + " cannot be opened");
        refused = calculate(in, io, o, m);
    }
    io.status = refused ? status_refused : status_ok;
    io.ran = true;
}

}  // namespace

void add_calc_command(CLI::App& app, Io& io) {
    auto o = std::make_shared<CalcOptions>();
    CLI::App* calc = app.add_subcommand("calc", "Compute one payroll case per CSV row, exactly as the net pay form does");
    calc->add_option("input", o->input, "CSV file with a header row, or - for standard input (the default)")
        ->type_name("FILE");
    add_stamm_option(*calc, o->stamm);
    add_format_option(*calc, o->format);
    calc->add_flag("--euro", o->euro, "Follow each amount column by its euro value (..._eur)");
    calc->footer(
        "Input columns (any order; a missing one takes the form's start value, a missing\n"
        "taxable_wage the gross_wage, a missing insurable_wage the taxable_wage; other\n"
        "columns are passed through):\n"
        "  direction (0 gross to net, 1 net to gross: gross_wage is then the wanted net),\n"
        "  pay_period_table, period_count, table_kind, fund_choice, pension_insured,\n"
        "  unemployment_insured, care_insured, church_taxable, age_relief, tax_class,\n"
        "  child_allowances, tax_free_allowance, pension_payments, gross_wage, taxable_wage,\n"
        "  insurable_wage, deduction_or_addition.\n"
        "Values as the form takes them (a decimal comma is accepted); a value the form\n"
        "refuses leaves the row's results empty and says why in the column error.\n"
        "Output: the input columns, then wage_tax, solidarity_surcharge, church_tax,\n"
        "  health_contribution, pension_contribution, unemployment_contribution,\n"
        "  care_contribution, chamber_contribution, net_wage, payout, with a direction\n"
        "  column also found_gross and trials, then error. Amounts have two decimals,\n"
        "  rounded as the printed result sheet rounds them (strings in JSONL).\n"
        "Exit status: 0 every row computed, 1 some row refused, 2 could not run.\n"
        "Example:\n"
        "  brixo95 calc staff.csv --stamm Stamm.dat --euro > results.csv\n"
        "  printf 'tax_class,gross_wage\\n1,4000\\n' | brixo95 calc");
    calc->callback([&io, o] { run_calc(io, *o); });
}

}  // namespace cli
