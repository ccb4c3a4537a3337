#pragma once
// The bytes a printer port has taken but not yet written, in order: pieces copied in, and
// whole buffers a caller handed over instead of having their bytes copied (the caller gets
// an emptied buffer back, with its room, for its next bytes). Written buffers are kept for
// that; nothing is allocated once the bytes flow.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct iovec;

class PrintQueue {
public:
    std::size_t size() const { return size_; }

    void append(std::string_view bytes);
    // Takes buffer[from, end) into the queue; `buffer` is left empty (its contents moved
    // here, another buffer's room given back).
    void adopt(std::string& buffer, std::size_t from);

    // Drops the first n bytes (written).
    void drop_front(std::size_t n);
    // Keeps only the first `keep` bytes.
    void truncate(std::size_t keep);
    void clear();

    // The queue's bytes from offset `at` on as pieces for a gathered write, at most `max`
    // of them (their number in `count`); returns how many bytes they hold.
    std::size_t pieces(std::size_t at, iovec* out, int max, int& count) const;

private:
    struct Segment {
        std::string bytes;
        std::size_t from = 0;  // bytes before are written or not the queue's
        std::size_t size() const { return bytes.size() - from; }
    };
    void take_spare(std::string& into);      // a kept buffer into `into`, if there is one
    void keep_spare(std::string&& bytes);    // an emptied buffer kept, while there is room

    std::deque<Segment> segments_;
    std::vector<std::string> spare_;
    std::size_t size_ = 0;
};
