#pragma once
// Every printout, in addition, as a PDF of its own in the working folder:
// Ausdruck-<name>-0001.pdf, numbered on from the highest number already there (of any
// length), never replacing a file.
//
// The PDFs are made by a worker thread, so the screens go on as soon as a printout is in
// the print file. The queue holds the printouts' byte ranges of the print file, not
// copies of them. Each PDF gets its name before it is rendered: the first free number;
// should a file of that name turn up meanwhile, the next free one, without a second
// render.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vprinter {

class PrintoutArchive {
public:
    struct Printout {
        std::filesystem::path file;
        std::uintmax_t begin = 0, end = 0;
        std::string name;
    };

    explicit PrintoutArchive(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // Stops the printout being rendered (no partial PDF) and drops the rest.
    ~PrintoutArchive();
    PrintoutArchive(const PrintoutArchive&) = delete;
    PrintoutArchive& operator=(const PrintoutArchive&) = delete;

    // Queues bytes [begin, end) of the print file; returns at once. A printout with
    // nothing visible on it gives no PDF.
    void add(const std::filesystem::path& print_file, std::uintmax_t begin, std::uintmax_t end,
             const std::string& name);

    // How many printouts are queued or being rendered.
    std::size_t pending() const;
    // Waits until every queued printout has its PDF or failed. Once `cancel` is non-zero
    // (a signal handler's flag, lock-free, so that any thread may set it) the one being
    // rendered is stopped and the rest dropped, each counted among the failures as
    // interrupted. Returns whether it was cancelled.
    bool wait(const std::atomic<int>* cancel = nullptr);
    // Stops the rendering: what is not done yet gets no PDF.
    void stop();
    bool stopping() const { return stop_; }

    std::vector<std::filesystem::path> written() const;
    // One line per printout without a PDF: "printout <name> (bytes B-E of <file>): why".
    std::vector<std::string> failures() const;

    // Test seams: called in the worker before a printout is rendered, and before the
    // rendered PDF is given a name.
    void set_render_hook(std::function<void(const Printout&)> hook) { render_hook_ = std::move(hook); }
    void set_link_hook(std::function<void(const std::filesystem::path&)> hook) { link_hook_ = std::move(hook); }

private:
    void work();
    void make(const Printout& p);
    // The next free name for `name`, or empty when the number would not fit a file name.
    std::filesystem::path free_name(const std::string& name);

    std::filesystem::path folder_;
    std::string next_;  // the next number's digits; empty: not looked yet
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Printout> queue_;
    bool busy_ = false;
    std::atomic<bool> stop_{false};
    std::thread worker_;
    std::vector<std::filesystem::path> written_;
    std::vector<std::string> failures_;
    std::function<void(const Printout&)> render_hook_;
    std::function<void(const std::filesystem::path&)> link_hook_;
};

}  // namespace vprinter
