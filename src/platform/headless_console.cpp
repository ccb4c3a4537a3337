/*
 * Plays back scripted keys: blocking reads drain one queue, polls their own, or the same one when
 * polls_take_keys_ is set.
 */
#include "platform/headless_console.h"

#include "cp437/cp437.h"

void HeadlessConsole::type(const std::string& utf8) {
    // Unsigned keeps codes above 127 positive: byte 0x81 becomes key 129.
    for (unsigned char b : cp437::from_utf8(utf8)) keys_.push_back(b);
}

int HeadlessConsole::next_key() {
    if (keys_.empty()) throw KeyScriptEnded();
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

int HeadlessConsole::read_key(const VideoMemory&) { return next_key(); }

std::optional<int> HeadlessConsole::poll_key(const VideoMemory&) {
    // Counted first, so a poll whose next_key throws is included.
    ++polls_made_;
    if (polls_take_keys_) {
        const int k = next_key();
        if (k == 0) return std::nullopt;  // 0 in the script: no key waiting at this poll
        return k;
    }
    if (polls_.empty()) return std::nullopt;
    auto k = polls_.front();
    polls_.pop_front();
    return k;
}
