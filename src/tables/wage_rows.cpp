#include "tables/wage_rows.h"

#include <algorithm>
#include <thread>

#include "format/format.h"
#include "payroll/payroll.h"

namespace tables {

namespace {

constexpr std::array<double, 4> kChildlessClasses = {1, 3, 5, 6};
constexpr std::array<double, 6> kChildAllowances = {0.5, 1, 1.5, 2, 2.5, 3};

// Per line: the class without children, the class of the six children's amounts.
constexpr const char* kRowLabels[4][2] = {
    {" I,IV ", "    I "}, {"III ", "   II "}, {"  V ", "  III "}, {" VI ", "   IV "}};

constexpr std::size_t kRowsPerChunk = 256;

}  // namespace

void compute_wage_row(PayrollCase& c, const MasterData& m, WageTaxes& taxes) {
    std::size_t run = 0;
    for (double tax_class : kChildlessClasses) {
        c.tax_class = tax_class;
        payroll::calculate_case(c, m);
        taxes[run++] = c.wage_tax;
    }
    for (double tax_class = 1; tax_class <= 4; ++tax_class) {
        c.tax_class = tax_class;
        for (double children : kChildAllowances) {
            c.child_allowances = children;
            payroll::calculate_case(c, m);
            taxes[run++] = c.wage_tax;
        }
    }
}

void format_wage_row(std::string& out, double bound, const WageTaxes& taxes) {
    for (std::size_t l = 0; l < 4; ++l) {
        if (l == 0) fmt::append_mask(out, bound, 7, 2);
        else out.append(12, ' ');
        out += kRowLabels[l][0];
        fmt::append_mask(out, taxes[l], 7, 2);
        out += kRowLabels[l][1];
        for (std::size_t i = 0; i < 6; ++i) {
            if (i > 0) out += ' ';
            fmt::append_mask(out, taxes[4 + 6 * l + i], 7, 2);
        }
        out += '\n';
    }
}

WageRowFeed::WageRowFeed(const PayrollCase& inputs, const MasterData& master, double first_bound,
                         double step, double to, double last_bound)
    : inputs_(inputs), master_(master), next_bound_(first_bound), step_(step), to_(to), last_bound_(last_bound) {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>(cores - 1, 16);
    window_ = 2 * workers;
    {
        std::lock_guard lock(mutex_);
        while (!all_launched_ && pending_.size() < window_) launch();
    }
    // A short table needs no more workers than it has chunks.
    for (std::size_t i = 0; i < std::min(workers, pending_.size()); ++i) workers_.emplace_back(&WageRowFeed::work, this);
}

WageRowFeed::~WageRowFeed() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_waiting_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void WageRowFeed::launch() {
    std::unique_ptr<Chunk> chunk;
    if (!spare_.empty()) {
        chunk = std::move(spare_.back());
        spare_.pop_back();
    } else {
        chunk = std::make_unique<Chunk>();
    }
    chunk->bounds.clear();
    chunk->text.clear();
    chunk->line_ends.clear();
    chunk->ends_table = false;
    chunk->done = false;
    while (chunk->bounds.size() < kRowsPerChunk) {
        const double bound = next_bound_;
        chunk->bounds.push_back(bound);
        if (to_ <= bound || bound > last_bound_) {
            chunk->ends_table = true;
            all_launched_ = true;
            break;
        }
        next_bound_ = bound + step_;
    }
    queued_.push_back(chunk.get());
    pending_.push_back(std::move(chunk));
    work_waiting_.notify_one();
}

void WageRowFeed::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_waiting_.wait(lock, [&] { return closing_ || !queued_.empty(); });
        if (closing_) return;
        Chunk* chunk = queued_.front();
        queued_.pop_front();
        lock.unlock();
        compute(*chunk);
        lock.lock();
        chunk->done = true;
        chunk_done_.notify_all();
    }
}

void WageRowFeed::compute(Chunk& chunk) {
    PayrollCase c = inputs_;
    chunk.taxes.resize(chunk.bounds.size());
    for (std::size_t r = 0; r < chunk.bounds.size(); ++r) {
        c.taxable_wage = chunk.bounds[r];
        c.child_allowances = 0;
        compute_wage_row(c, master_, chunk.taxes[r]);
        const std::size_t from = chunk.text.size();
        format_wage_row(chunk.text, chunk.bounds[r], chunk.taxes[r]);
        for (std::size_t i = from; i < chunk.text.size(); ++i)
            if (chunk.text[i] == '\n') chunk.line_ends.push_back(static_cast<std::uint32_t>(i));
    }
}

WageRow WageRowFeed::next() {
    if (!current_ || row_in_chunk_ == current_->bounds.size()) {
        std::unique_lock lock(mutex_);
        if (current_) spare_.push_back(std::move(current_));
        chunk_done_.wait(lock, [&] { return pending_.front()->done; });
        current_ = std::move(pending_.front());
        pending_.pop_front();
        row_in_chunk_ = 0;
        if (!all_launched_) launch();
    }
    const Chunk& chunk = *current_;
    const std::size_t r = row_in_chunk_++;
    WageRow row{chunk.bounds[r], &chunk.taxes[r], {}, chunk.ends_table && row_in_chunk_ == chunk.bounds.size()};
    std::size_t start = r == 0 ? 0 : chunk.line_ends[4 * r - 1] + 1;
    for (std::size_t l = 0; l < 4; ++l) {
        const std::size_t end = chunk.line_ends[4 * r + l];
        row.lines[l] = std::string_view(chunk.text).substr(start, end - start);
        start = end + 1;
    }
    return row;
}

}  // namespace tables
