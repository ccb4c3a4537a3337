#include "tables/wage_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>
#include <utility>

#include <pthread.h>
#include <sched.h>

#include "payroll/quick_masks.h"
#include "platform/thread_signals.h"

namespace tables {

namespace {

// Per line: the class without children, the class of the six children's amounts.
constexpr const char* kRowLabels[4][2] = {
    {" I,IV ", "    I "}, {"III ", "   II "}, {"  V ", "  III "}, {" VI ", "   IV "}};

constexpr std::size_t kMaxRowsPerChunk = 512;
// The full blocks a reader that is behind waits for before it is woken.
constexpr std::size_t kReaderBatch = 4;

// A printed row: four lines of 97 characters and an empty one, each with CR LF. The
// amounts sit at fixed places: the bound at 0 of the first line, the childless class's
// tax at 16 and the six children's amounts at 32, 43, ... of every line.
constexpr std::size_t kLineBytes = 97 + 2;
constexpr std::size_t kRowBytes = 4 * kLineBytes + 2;
constexpr std::size_t kAmountWidth = 10;

const std::string& row_template() {
    static const std::string text = [] {
        std::string lines;
        format_wage_row(lines, 0, WageTaxes{});
        std::string crlf;
        for (char ch : lines) {
            if (ch == '\n') crlf += '\r';
            crlf += ch;
        }
        return crlf + "\r\n";
    }();
    return text;
}

// Where each of the 28 taxes sits in a row: line l has class l's childless tax at 16 and
// its six children's amounts (taxes 4 + 6 l ...) at 32, 43, ...
constexpr std::array<std::uint16_t, 28> kTaxOffsets = [] {
    std::array<std::uint16_t, 28> at{};
    for (std::size_t l = 0; l < 4; ++l) {
        at[l] = static_cast<std::uint16_t>(l * kLineBytes + 16);
        for (std::size_t i = 0; i < 6; ++i)
            at[4 + 6 * l + i] = static_cast<std::uint16_t>(l * kLineBytes + 32 + (kAmountWidth + 1) * i);
    }
    return at;
}();

// Class IV's taxes at one, two and three child allowances are mostly class I's at half
// of them: then their text is copied rather than made again.
constexpr std::pair<std::size_t, std::size_t> kOftenLike[] = {{23, 4}, {25, 5}, {27, 6}};

// The row written over its template; false (and the row half written) when an amount
// needs the slow way of the mask.
bool put_row(char* row, double bound, const WageTaxes& taxes) {
    static_assert(std::tuple_size_v<WageTaxes> == kTaxOffsets.size());
    if (!brixo95::put_amount(row, bound) || !brixo95::put_amounts(row, taxes.data(), kTaxOffsets.data(), 23)) return false;
    for (std::size_t k : {24, 26})
        if (!brixo95::put_amount(row + kTaxOffsets[k], taxes[k])) return false;
    for (auto [k, like] : kOftenLike) {
        if (std::bit_cast<std::uint64_t>(taxes[k]) == std::bit_cast<std::uint64_t>(taxes[like]))
            std::memcpy(row + kTaxOffsets[k], row + kTaxOffsets[like], kAmountWidth);
        else if (!brixo95::put_amount(row + kTaxOffsets[k], taxes[k]))
            return false;
    }
    return true;
}

void append_lines(std::string& out, std::vector<std::uint32_t>& line_ends, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        out += l;
        out += "\r\n";
        line_ends.push_back(static_cast<std::uint32_t>(out.size()));
    }
}

}  // namespace

void compute_wage_row(payroll::PayrollCase& c, const payroll::MasterData& m, WageTaxes& taxes) {
    std::size_t run = 0;
    for (double tax_class : payroll::kTableChildlessClasses) {
        c.tax_class = tax_class;
        payroll::calculate_case(c, m);
        taxes[run++] = c.wage_tax;
    }
    for (double tax_class = 1; tax_class <= 4; ++tax_class) {
        c.tax_class = tax_class;
        for (double children : payroll::kTableChildAllowances) {
            c.child_allowances = children;
            payroll::calculate_case(c, m);
            taxes[run++] = c.wage_tax;
        }
    }
}

void format_wage_row(std::string& out, double bound, const WageTaxes& taxes) {
    for (std::size_t l = 0; l < 4; ++l) {
        if (l == 0) brixo95::append_mask(out, bound, 7, 2);
        else out.append(12, ' ');
        out += kRowLabels[l][0];
        brixo95::append_mask(out, taxes[l], 7, 2);
        out += kRowLabels[l][1];
        for (std::size_t i = 0; i < 6; ++i) {
            if (i > 0) out += ' ';
            brixo95::append_mask(out, taxes[4 + 6 * l + i], 7, 2);
        }
        out += '\n';
    }
}

void append_printed_row(std::string& out, std::vector<std::uint32_t>& line_ends, double bound, const WageTaxes& taxes) {
    const std::size_t at = out.size();
    const std::string& blank = row_template();
    out += blank;
    if (put_row(out.data() + at, bound, taxes)) {
        for (std::size_t l = 1; l <= 4; ++l) line_ends.push_back(static_cast<std::uint32_t>(at + l * kLineBytes));
        line_ends.push_back(static_cast<std::uint32_t>(at + kRowBytes));
        return;
    }
    out.resize(at);
    std::string lines;
    format_wage_row(lines, bound, taxes);
    lines += '\n';
    for (char ch : lines) {
        if (ch == '\n') {
            out += "\r\n";
            line_ends.push_back(static_cast<std::uint32_t>(out.size()));
        } else {
            out += ch;
        }
    }
}

std::array<std::string_view, 4> row_lines(const WageBlock& b, std::size_t row) {
    std::array<std::string_view, 4> lines;
    for (std::size_t l = 0; l < 4; ++l) {
        const std::size_t i = 5 * row + l;
        const std::size_t start = i == 0 ? 0 : b.line_ends[i - 1];
        lines[l] = b.bytes().substr(start, b.line_ends[i] - 2 - start);
    }
    return lines;
}

unsigned usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

unsigned default_workers() {
    // On few cores the rows are the work and every core computes them; the reader writes
    // its blocks in between. On many, writing the blocks takes as long as computing them,
    // and a writer that has to share its core with the workers falls far behind: it keeps
    // a core of its own.
    constexpr unsigned kCoresForOwnWriter = 8;
    const unsigned cores = usable_cores();
    return cores >= kCoresForOwnWriter ? cores - 1 : cores;
}

WageRowFeed::WageRowFeed(const payroll::PayrollCase& inputs, double first_bound, double step, double to, double last_bound,
                         PageLayout layout, unsigned workers, RowTextMaker row_text, std::size_t batch_bytes)
    : inputs_(payroll::wage_tax_inputs_of(inputs)), layout_(std::move(layout)), row_text_(std::move(row_text)),
      next_bound_(first_bound),
      step_(step), to_(to), last_bound_(last_bound) {
    for (const auto* lines : {&layout_.page_end, &layout_.heading})
        for (const std::string& l : *lines) page_bytes_ += l.size() + 2;
    const std::size_t count = std::min<std::size_t>(workers == 0 ? default_workers() : workers, 64);
    // Enough chunks that every worker has one and another waits; and, for a reader that
    // writes in large batches, four batches of full chunks: two computed for the reader to
    // take at once, while the workers fill the rest of the window.
    constexpr std::size_t kFullChunkBytes = kMaxRowsPerChunk * kRowBytes;
    constexpr std::size_t kMostChunksAhead = 256;
    const std::size_t for_batches = std::min((4 * batch_bytes + kFullChunkBytes - 1) / kFullChunkBytes, kMostChunksAhead);
    window_ = std::max({std::size_t{8}, 2 * count + 2, for_batches});
    {
        std::lock_guard lock(mutex_);
        while (!all_launched_ && pending_.size() < window_) launch();
    }
    // A short table needs no more workers than it has chunks.
    start_workers(std::min(count, pending_.size()));
}

void WageRowFeed::start_workers(std::size_t count) {
    // A small stack for each (their calls go a few frames deep): a feed's threads then fit
    // the C library's cache of thread stacks, and the next feed starts its threads on the
    // same stacks instead of mapping new ones of the default size (half the time).
    constexpr std::size_t kWorkerStack = std::size_t{1} << 20;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kWorkerStack);
    const thread_signals::StopSignalsBlocked in_workers;
    int failure = 0;
    for (std::size_t i = 0; i < count && failure == 0; ++i) {
        pthread_t t;
        failure = pthread_create(
            &t, &attr,
            [](void* feed) -> void* {
                static_cast<WageRowFeed*>(feed)->work();
                return nullptr;
            },
            this);
        if (failure == 0) workers_.push_back(t);
    }
    pthread_attr_destroy(&attr);
    if (failure != 0) {
        stop_workers();
        throw std::system_error(failure, std::generic_category(), "cannot start the rows' threads");
    }
}

WageRowFeed::~WageRowFeed() { stop_workers(); }

void WageRowFeed::stop_workers() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_waiting_.notify_all();
    for (const pthread_t t : workers_) pthread_join(t, nullptr);
    workers_.clear();
}

void WageRowFeed::launch() {
    std::unique_ptr<Chunk> chunk;
    if (!spare_.empty()) {
        chunk = std::move(spare_.back());
        spare_.pop_back();
    } else {
        chunk = std::make_unique<Chunk>();
    }
    chunk->first_bound = next_bound_;
    chunk->rows = 0;
    chunk->first_row = next_row_;
    chunk->ends_table = false;
    chunk->done.store(false, std::memory_order_relaxed);
    while (chunk->rows < next_size_) {
        const double bound = next_bound_;
        ++chunk->rows;
        if (last_bracket(bound, to_, last_bound_)) {
            chunk->ends_table = true;
            all_launched_ = true;
            break;
        }
        next_bound_ = bound + step_;
    }
    next_row_ += static_cast<long>(chunk->rows);
    next_size_ = std::min(2 * next_size_, kMaxRowsPerChunk);
    queued_.push_back(chunk.get());
    pending_.push_back(std::move(chunk));
}

void WageRowFeed::work() {
    const std::unique_ptr<RowText> row_text = row_text_ ? row_text_() : nullptr;
    std::unique_lock lock(mutex_);
    for (;;) {
        work_waiting_.wait(lock, [&] { return closing_ || !queued_.empty() || all_launched_; });
        // With every chunk taken there is nothing more to come: the worker ends now rather
        // than when the feed is closed, so that the closing need not wait for it.
        if (closing_ || queued_.empty()) return;
        Chunk* chunk = queued_.front();
        queued_.pop_front();
        // next() wakes one worker, which wakes the others: the reader's own call stays short.
        // The taker of the table's last chunk sends the idle ones home.
        if (std::exchange(wake_others_, false) || (queued_.empty() && all_launched_)) work_waiting_.notify_all();
        lock.unlock();
        compute(*chunk, row_text.get());
        lock.lock();
        chunk->done.store(true, std::memory_order_release);
        if (reader_waiting_ && reader_may_go()) chunk_done_.notify_one();
    }
}

void WageRowFeed::compute(Chunk& chunk, RowText* row_text) {
    const std::size_t rows = chunk.rows;
    // The rows (row 0 of the chunk is the table's row first_row, from 1) after which a page
    // ends: every rows_per_page-th of the table.
    const auto per_page = static_cast<std::size_t>(std::max(layout_.rows_per_page, 0));
    const auto first_row = static_cast<std::size_t>(chunk.first_row);
    std::size_t page_end_row = per_page == 0 ? rows : (per_page - first_row % per_page) % per_page;
    const std::size_t page_ends = per_page == 0 ? 0 : rows / per_page + 1;
    chunk.text.clear();
    chunk.line_ends.clear();
    // Room for all of it, so that no buffer grows (and is copied) while the rows are written.
    chunk.text.reserve(rows * kRowBytes + page_ends * page_bytes_);
    chunk.line_ends.reserve(rows * 5 + page_ends * (layout_.page_end.size() + layout_.heading.size()));
    payroll::WageTaxInputs in = inputs_;
    WageTaxes taxes{};
    // The bounds added up as launch() added them, so every one is the same double.
    double bound = chunk.first_bound;
    for (std::size_t r = 0; r < rows; ++r, bound += step_) {
        in.wage = bound;
        payroll::wage_tax_row(in, taxes);
        if (row_text) row_text->append(chunk.text, chunk.line_ends, bound, taxes);
        else append_printed_row(chunk.text, chunk.line_ends, bound, taxes);
        if (r == page_end_row) {
            page_end_row += per_page;
            if (chunk.ends_table && r + 1 == rows) break;  // the table's end has no page end
            append_lines(chunk.text, chunk.line_ends, layout_.page_end);
            append_lines(chunk.text, chunk.line_ends, layout_.heading);
        }
    }
    chunk.last_wage_tax = taxes[27];
    // Measured here, on the worker, so that the printer port need not look at every line.
    std::size_t widest = 0;
    for (std::size_t i = 0, start = 0; i < chunk.line_ends.size(); start = chunk.line_ends[i++]) {
        const std::size_t bytes = chunk.line_ends[i] - start;
        widest = std::max(widest, bytes >= 2 ? bytes - 2 : 0);
    }
    chunk.widest = widest;
}

bool WageRowFeed::reader_may_go() const {
    for (std::size_t i = 0; i < reader_wants_; ++i)
        if (!pending_[i]->done.load(std::memory_order_relaxed)) return false;
    return true;
}

WageBlock WageRowFeed::next() {
    // A block that is done is taken without the mutex: the reader's call stays short while
    // the workers keep ahead. Only waiting and the refill take it.
    if (current_) spare_.push_back(std::move(current_));
    if (!ready()) {
        std::unique_lock lock(mutex_);
        // Behind the workers, the reader waits for a few full blocks at once: the printer
        // port writes in pieces of several anyway, and each wake-up costs the worker that
        // makes it. The small first blocks come one by one, so the printer starts at once.
        reader_wants_ = pending_.front()->rows < kMaxRowsPerChunk ? 1 : std::min(kReaderBatch, pending_.size());
        reader_waiting_ = true;
        chunk_done_.wait(lock, [&] { return reader_may_go(); });
        reader_waiting_ = false;
    }
    current_ = std::move(pending_.front());
    pending_.pop_front();
    // The queue is refilled in batches, so that idle workers are woken a few times per
    // window rather than once per block.
    if (!all_launched_ && pending_.size() <= window_ / 2) {
        {
            std::lock_guard lock(mutex_);
            while (!all_launched_ && pending_.size() < window_) launch();
            wake_others_ = true;
        }
        // Outside the mutex: the worker woken need not wait for it.
        work_waiting_.notify_one();
    }
    return {&current_->text, current_->line_ends, current_->widest, current_->last_wage_tax, current_->ends_table};
}

}  // namespace tables
