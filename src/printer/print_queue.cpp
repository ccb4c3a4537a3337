/*
 * Holds queued bytes in a deque of strings, each with a start index, so written bytes leave by
 * moving the index instead of shifting memory. append() and adopt() add at the back, drop_front()
 * and truncate() remove from the ends, and size_ must stay the sum of the segment sizes. Emptied
 * strings go through spare_ for reuse.
 */
#include "printer/print_queue.h"

#include <algorithm>

#include <sys/uio.h>

namespace {
// Emptied buffers kept for the next bytes; more are let go.
constexpr std::size_t kMaxSpare = 32;
}  // namespace

void PrintQueue::take_spare(std::string& into) {
    if (spare_.empty()) return;
    into.swap(spare_.back());
    spare_.pop_back();
}

void PrintQueue::keep_spare(std::string&& bytes) {
    if (spare_.size() >= kMaxSpare) return;
    bytes.clear();
    spare_.push_back(std::move(bytes));
}

void PrintQueue::append(std::string_view bytes) {
    if (bytes.empty()) return;
    if (segments_.empty()) take_spare(segments_.emplace_back().bytes);
    segments_.back().bytes.append(bytes);
    size_ += bytes.size();
}

void PrintQueue::adopt(std::string& buffer, std::size_t from) {
    if (from < buffer.size()) {
        Segment& s = segments_.emplace_back();
        s.bytes.swap(buffer);
        s.from = from;
        size_ += s.size();
    }
    // After the swap `buffer` is the new segment's empty string, so a spare can replace it without
    // losing queued bytes.
    buffer.clear();
    take_spare(buffer);
}

void PrintQueue::drop_front(std::size_t n) {
    n = std::min(n, size_);
    size_ -= n;
    while (n > 0) {
        Segment& s = segments_.front();
        // A segment used up exactly fails this test and is removed below.
        if (n < s.size()) {
            s.from += n;
            return;
        }
        n -= s.size();
        keep_spare(std::move(s.bytes));
        segments_.pop_front();
    }
}

void PrintQueue::truncate(std::size_t keep) {
    if (keep >= size_) return;
    std::size_t seen = 0;
    std::size_t i = 0;
    for (; i < segments_.size(); ++i) {
        Segment& s = segments_[i];
        if (seen + s.size() >= keep) {
            // Bytes before `from` still occupy the string: with from 3 and 5 bytes to keep, it is
            // cut to 8.
            s.bytes.resize(s.from + (keep - seen));
            ++i;
            break;
        }
        seen += s.size();
    }
    while (segments_.size() > i) {
        keep_spare(std::move(segments_.back().bytes));
        segments_.pop_back();
    }
    size_ = keep;
}

void PrintQueue::clear() {
    drop_front(size_);
    // truncate(0) can leave a segment with no bytes, which drop_front() does not reach when size_
    // is 0.
    segments_.clear();
}

std::size_t PrintQueue::pieces(std::size_t at, iovec* out, int max, int& count) const {
    count = 0;
    std::size_t covered = 0;
    for (const Segment& s : segments_) {
        if (count == max) break;
        if (at >= s.size()) {
            at -= s.size();
            continue;
        }
        // Only the first piece starts at an offset; the pointers hold until the queue is next
        // changed.
        out[count++] = {const_cast<char*>(s.bytes.data() + s.from + at), s.size() - at};
        covered += s.size() - at;
        at = 0;
    }
    return covered;
}
