#pragma once
// The rows of a wage tax table: 28 wage tax passes per bracket bound and the four text
// lines they fill. Rows are computed ahead, in runs of rows, by a few worker threads and
// handed out in order, so printing runs at the pace of the printer port rather than of
// the passes; every pass still works on its own copy of the case with exactly the inputs
// it would have had.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "payroll/master_data.h"
#include "payroll/payroll_case.h"

namespace tables {

using WageTaxes = std::array<double, 28>;

// The 28 passes of one row on c.taxable_wage (wage_tax_only set): classes I, III, V, VI
// without children, then classes I to IV with 0.5 to 3 child allowances.
void compute_wage_row(PayrollCase& c, const MasterData& m, WageTaxes& taxes);

// Appends the four text lines of a row, each followed by '\n'.
void format_wage_row(std::string& out, double bound, const WageTaxes& taxes);

struct WageRow {
    double bound;
    const WageTaxes* taxes;
    std::array<std::string_view, 4> lines;
    bool last;  // the table ends after this row
};

class WageRowFeed {
public:
    // Brackets first_bound, + step, ... up to the first at or above `to` (or above
    // last_bound). `inputs` holds the table's inputs; `master` must outlive the feed.
    WageRowFeed(const PayrollCase& inputs, const MasterData& master, double first_bound, double step,
                double to, double last_bound);
    ~WageRowFeed();
    WageRowFeed(const WageRowFeed&) = delete;
    WageRowFeed& operator=(const WageRowFeed&) = delete;

    // The next row; valid until the next call. Not to be called after the last row.
    WageRow next();

private:
    // A run of consecutive rows, computed by one worker.
    struct Chunk {
        std::vector<double> bounds;
        std::vector<WageTaxes> taxes;
        std::string text;
        std::vector<std::uint32_t> line_ends;  // four per row
        bool ends_table = false;
        bool done = false;
    };
    void compute(Chunk& chunk);
    void launch();  // queues the next chunk of brackets (buffers reused)
    void work();    // a worker: computes queued chunks until the feed closes

    PayrollCase inputs_;
    const MasterData& master_;
    double next_bound_;
    double step_, to_, last_bound_;
    bool all_launched_ = false;
    std::size_t window_;

    std::mutex mutex_;
    std::condition_variable work_waiting_;  // to the workers: a chunk is queued, or closing
    std::condition_variable chunk_done_;    // to next(): a chunk is computed
    bool closing_ = false;
    std::deque<std::unique_ptr<Chunk>> pending_;  // in table order
    std::deque<Chunk*> queued_;                   // not yet taken by a worker
    std::vector<std::unique_ptr<Chunk>> spare_;   // handed out, for reuse
    std::unique_ptr<Chunk> current_;
    std::size_t row_in_chunk_ = 0;
    std::vector<std::thread> workers_;
};

}  // namespace tables
