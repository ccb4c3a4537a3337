/*
 * Turns byte ranges of a print file into numbered PDFs on one background thread. add() queues a
 * range and starts the thread at the first call; work() takes the ranges in order and hands each
 * to make(), which picks a name, renders into a temporary file and links that to the name. mutex_
 * guards the queue, busy_ and both result lists and is released while make() runs; next_ belongs
 * to the worker alone and needs no lock. Setting stop_ is final: the worker ends, and what is
 * still queued becomes failures.
 */
#include "printer/printout_archive.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/thread_signals.h"
#include "printer/pdf_conversion.h"

namespace vprinter {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "Ausdruck-";
constexpr std::size_t kMinDigits = 4;

// The number of "Ausdruck-<name>-<digits>.pdf" without its leading zeros, or empty.
std::string number_of(const std::string& file) {
    if (file.rfind(kPrefix, 0) != 0 || !file.ends_with(".pdf")) return {};
    const std::size_t dash = file.rfind('-', file.size() - 5);
    // A dash inside the prefix means there is no name before the number: "Ausdruck-0001.pdf" is
    // not counted.
    if (dash == std::string::npos || dash < kPrefix.size()) return {};
    // For "Ausdruck-AB-0012.pdf" (20 characters) the dash is at 11, so 20 - 4 - 11 - 1 = 4 digits
    // are taken from 12 on.
    const std::string digits = file.substr(dash + 1, file.size() - 4 - dash - 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return {};
    const std::size_t first = digits.find_first_not_of('0');
    // All zeros become "0", as an empty result already means "not a numbered printout".
    return first == std::string::npos ? "0" : digits.substr(first);
}

// Compares digit strings of any length without an integer that could overflow. Neither may have
// leading zeros: only then is the longer one the larger, "99" before "100".
bool less(const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; }

// Adds with carry from the right: "199" becomes "200". When every digit was a 9 the loop runs out
// and a new leading 1 is needed, "99" to "100".
std::string plus_one(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

std::string padded(const std::string& digits) {
    return digits.size() >= kMinDigits ? digits : std::string(kMinDigits - digits.size(), '0') + digits;
}

// How a printout is named where it has no PDF.
std::string described(const PrintoutArchive::Printout& p) {
    return "printout " + p.name + " (bytes " + std::to_string(p.begin) + "-" + std::to_string(p.end) + " of " +
           p.file.filename().string() + ")";
}

}  // namespace

PrintoutArchive::~PrintoutArchive() {
    // work() returns only once stop_ is set, so joining without this would wait forever.
    stop();
    if (worker_.joinable()) worker_.join();
}

void PrintoutArchive::add(const fs::path& print_file, std::uintmax_t begin, std::uintmax_t end,
                          const std::string& name) {
    const std::lock_guard lock(mutex_);
    if (stop_) return;
    queue_.push_back({print_file, begin, end, name});
    if (!worker_.joinable()) {
        // Must stand before the thread is constructed, since a new thread inherits the signal mask
        // of its creator.
        const thread_signals::StopSignalsBlocked in_worker;
        worker_ = std::thread([this] { work(); });
    }
    changed_.notify_all();
}

std::size_t PrintoutArchive::pending() const {
    const std::lock_guard lock(mutex_);
    // The printout being made has already left the queue, so busy_ accounts for it.
    return queue_.size() + (busy_ ? 1 : 0);
}

void PrintoutArchive::stop() {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
}

bool PrintoutArchive::wait(const std::atomic<int>* cancel) {
    std::unique_lock lock(mutex_);
    // A signal handler cannot wake a condition variable: the flag is looked at often.
    while (!queue_.empty() || busy_) {
        if (cancel != nullptr && cancel->load() != 0) {
            stop_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !busy_; });
            break;
        }
        changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    // After a stop, this or the same step in work() empties the queue, whichever gets the lock
    // first; clearing it under that lock records each printout once.
    for (const Printout& p : queue_) failures_.push_back(described(p) + ": interrupted, no PDF written");
    queue_.clear();
    return stop_;
}

std::vector<fs::path> PrintoutArchive::written() const {
    const std::lock_guard lock(mutex_);
    return written_;
}

std::vector<std::string> PrintoutArchive::failures() const {
    const std::lock_guard lock(mutex_);
    return failures_;
}

void PrintoutArchive::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) break;
        // A copy, because pop_front() destroys the element while make() still needs it without the
        // lock.
        const Printout p = queue_.front();
        queue_.pop_front();
        // Set under the same lock as the removal, so wait() cannot find the queue empty and take a
        // printout under way for finished.
        busy_ = true;
        // make() locks mutex_ itself to record its result, and a std::mutex cannot be locked twice
        // by one thread.
        lock.unlock();
        make(p);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
    for (const Printout& p : queue_) failures_.push_back(described(p) + ": interrupted, no PDF written");
    queue_.clear();
}

fs::path PrintoutArchive::free_name(const std::string& name) {
    // The folder is listed once; afterwards next_ counts on. The number is shared by all names:
    // with "Ausdruck-A-0007.pdf" and "Ausdruck-B-0012.pdf" there, the next is 13. A folder that
    // cannot be opened lists nothing and numbering starts at 1.
    if (next_.empty()) {
        std::string highest = "0";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder_, ec)) {
            const std::string n = number_of(e.path().filename().string());
            if (!n.empty() && less(highest, n)) highest = n;
        }
        next_ = plus_one(highest);
    }
    const long name_max = ::pathconf(folder_.c_str(), _PC_NAME_MAX);
    for (;; next_ = plus_one(next_)) {
        const std::string file = std::string(kPrefix) + name + "-" + padded(next_) + ".pdf";
        // pathconf() gives -1 where there is no limit, and then the length is not checked.
        if (name_max > 0 && file.size() > static_cast<std::size_t>(name_max)) return {};
        std::error_code ec;
        // exists() follows links and reports a dangling one as absent, though its name is taken.
        // next_ stays at the returned number until make() moves it on.
        if (!fs::exists(folder_ / file, ec) && !fs::is_symlink(folder_ / file, ec)) return folder_ / file;
    }
}

void PrintoutArchive::make(const Printout& p) {
    // Takes the lock itself, so it must not be called with mutex_ held.
    const auto fail = [&](const std::string& why) {
        const std::lock_guard lock(mutex_);
        failures_.push_back(described(p) + ": " + why);
    };
    fs::path target = free_name(p.name);
    if (target.empty()) return fail("no free number for " + std::string(kPrefix) + p.name + "-....pdf");
    if (render_hook_) render_hook_(p);
    ConversionOptions options;
    options.begin = p.begin;
    options.end = p.end;
    options.stop = [this] { return stop_.load(); };
    options.title = target.stem().string();
    try {
        // O_NONBLOCK keeps the open from hanging on a pipe without a writer, O_NOCTTY keeps a
        // terminal from becoming the controlling one.
        const int in = ::open(p.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (in < 0) throw ConversionError(ConversionError::Kind::Input, p.file.string() + " could not be read");
        // Declared outside the inner try so that the rendered file outlives it and can be linked
        // below.
        std::optional<atomic_file::Temporary> pdf;
        try {
            pdf.emplace(folder_, "brixo95-pdf", 0666);
            render_pdf_to(in, p.file.string(), pdf->fd(), options);
        } catch (const std::system_error& e) {
            ::close(in);
            throw ConversionError(ConversionError::Kind::Output, "no PDF can be made in \"" + folder_.string() + "\": " +
                                                                    std::strerror(e.code().value()));
        } catch (...) {
            ::close(in);
            throw;
        }
        ::close(in);
        // A file of the chosen name that turned up meanwhile is passed over, not replaced.
        for (;;) {
            if (link_hook_) link_hook_(target);
            if (pdf->link_new(target)) break;
            next_ = plus_one(next_);
            target = free_name(p.name);
            if (target.empty()) return fail("no free number for " + std::string(kPrefix) + p.name + "-....pdf");
        }
        // Moved on only after the link succeeded, so a failed rendering uses up no number.
        next_ = plus_one(next_);
        const std::lock_guard lock(mutex_);
        written_.push_back(target);
    } catch (const ConversionError& e) {
        // Nothing visible: no file, and the number stays free.
        if (e.kind != ConversionError::Kind::Empty) fail(e.what());
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

}  // namespace vprinter
