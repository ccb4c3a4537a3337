#pragma once
// The rows of a wage tax table: 28 wage taxes per bracket bound and the lines they fill.
// Rows are computed ahead, in blocks of rows, by worker threads (about as many as the cores
// the program may run on) and handed out in order as finished printer bytes, page breaks and
// headings included, so printing runs at the pace of the printer port rather than of the
// passes.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pthread.h>

#include "payroll/master_data.h"
#include "payroll/payroll.h"
#include "payroll/payroll_case.h"

namespace tables {

using WageTaxes = payroll::WageTaxRow;

// The 28 passes of one row on c.taxable_wage (wage_tax_only set), one calculate_case each:
// classes I, III, V, VI without children, then classes I to IV with 0.5 to 3 child
// allowances. The case keeps the last pass's inputs.
void compute_wage_row(payroll::PayrollCase& c, const payroll::MasterData& m, WageTaxes& taxes);

// Appends the four text lines of a row, each followed by '\n'.
void format_wage_row(std::string& out, double bound, const WageTaxes& taxes);

// Appends the row as the printer gets it: its four lines and an empty one, each ending in
// CR LF; line_ends gets the offset just past each line's CR LF.
void append_printed_row(std::string& out, std::vector<std::uint32_t>& line_ends, double bound, const WageTaxes& taxes);

// Whether a table's row of that bound is its last: the first at or above `to`, or one
// above the last bound.
inline bool last_bracket(double bound, double to, double last_bound) { return to <= bound || bound > last_bound; }

// The cores this process may run on (its CPU affinity), at least 1.
unsigned usable_cores();
// The workers a feed starts by default: one per usable core, but one core left to the
// reader of the blocks on a machine of many.
unsigned default_workers();

// What comes between the pages of a printed table.
struct PageLayout {
    int rows_per_page = 0;                // 0: one endless page
    std::vector<std::string> page_end;    // lines that end a full page (not after the last row)
    std::vector<std::string> heading;     // then the next page's heading lines
};

struct WageBlock {
    std::string* buffer;                       // printer lines, each ending in CR LF; may be swapped
                                               // for another buffer until next()
    std::span<const std::uint32_t> line_ends;  // offset just past each line's CR LF
    std::size_t widest = 0;                    // the longest line, without CR LF
    double last_wage_tax = 0;                  // the block's last row, its last pass
    bool last = false;                         // the table ends with this block
    std::string_view bytes() const { return *buffer; }
};

// Of a feed of printed rows without page breaks: the rows in a block, and the four text lines (without
// CR LF) of one of them.
inline std::size_t row_count(const WageBlock& b) { return b.line_ends.size() / 5; }
std::array<std::string_view, 4> row_lines(const WageBlock& b, std::size_t row);

// Writes a row's finished bytes into a block, in place of the printed row: its text and,
// in line_ends, the offset just past each of its lines. A feed's workers each have one of
// their own, so it may keep scratch state.
class RowText {
public:
    virtual ~RowText() = default;
    virtual void append(std::string& out, std::vector<std::uint32_t>& line_ends, double bound,
                        const WageTaxes& taxes) = 0;
};
using RowTextMaker = std::function<std::unique_ptr<RowText>()>;

class WageRowFeed {
public:
    // Brackets first_bound, + step, ... up to the first at or above `to` (or above
    // last_bound). `inputs` holds the table's inputs (table kind, pay period and count,
    // Freibetrag, age relief, pension payments). The first block holds one row, the next
    // ones twice as many up to a few hundred, so the printer starts at once. `workers` 0:
    // default_workers(). `row_text` empty: the printed rows (append_printed_row).
    // `batch_bytes`: the bytes the reader gathers before it writes them; the feed keeps
    // about four times as many computed or under way, so that the workers go on while it
    // writes.
    WageRowFeed(const payroll::PayrollCase& inputs, double first_bound, double step, double to, double last_bound,
                PageLayout layout = {}, unsigned workers = 0, RowTextMaker row_text = {},
                std::size_t batch_bytes = 0);
    ~WageRowFeed();
    WageRowFeed(const WageRowFeed&) = delete;
    WageRowFeed& operator=(const WageRowFeed&) = delete;

    // The next block; valid until the next call. Not to be called after the last block.
    WageBlock next();
    // Whether next() has its block at hand, without waiting for the workers.
    bool ready() const { return pending_.front()->done.load(std::memory_order_acquire); }

private:
    struct Chunk {
        double first_bound = 0;  // then + step, ...
        std::size_t rows = 0;
        long first_row = 0;  // of the table, from 1
        std::string text;
        std::vector<std::uint32_t> line_ends;
        std::size_t widest = 0;
        double last_wage_tax = 0;
        bool ends_table = false;
        // Set by its worker under the mutex; next() reads it without the mutex as well.
        std::atomic<bool> done = false;
    };
    void compute(Chunk& chunk, RowText* row_text);
    void launch();  // queues the next chunk of brackets (buffers reused)
    void work();    // a worker: computes queued chunks until none is left to come
    bool reader_may_go() const;  // the blocks next() waits for are computed
    void start_workers(std::size_t count);  // throws, the started ones stopped, when one cannot start
    void stop_workers();                    // closes the feed and joins its workers

    payroll::WageTaxInputs inputs_;
    PageLayout layout_;
    std::size_t page_bytes_ = 0;  // of a page end and the heading after it, CR LF included
    RowTextMaker row_text_;
    double next_bound_;
    double step_, to_, last_bound_;
    long next_row_ = 1;
    std::size_t next_size_ = 1;
    bool all_launched_ = false;
    std::size_t window_;

    std::mutex mutex_;
    std::condition_variable work_waiting_;  // to the workers: a chunk is queued, or closing
    std::condition_variable chunk_done_;    // to next(): the block it waits for is computed
    bool closing_ = false;
    bool reader_waiting_ = false;  // next() waits for the first reader_wants_ blocks
    std::size_t reader_wants_ = 1;
    bool wake_others_ = false;     // the next worker to take a chunk wakes the idle ones
    // The reader's own: the workers look at pending_ only while the reader waits in next().
    std::deque<std::unique_ptr<Chunk>> pending_;  // in table order
    std::vector<std::unique_ptr<Chunk>> spare_;   // handed out, for reuse
    std::unique_ptr<Chunk> current_;
    std::deque<Chunk*> queued_;                   // not yet taken by a worker
    std::vector<pthread_t> workers_;
};

}  // namespace tables
