#include "platform/headless_console.h"

#include "platform/cp437.h"

void HeadlessConsole::type(const std::string& utf8) {
    for (unsigned char b : cp437::from_utf8(utf8)) keys_.push_back(b);
}

int HeadlessConsole::read_key(const VideoMemory&) {
    if (keys_.empty()) throw KeyScriptEnded();
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

std::optional<int> HeadlessConsole::poll_key(const VideoMemory&) {
    ++polls_made_;
    if (polls_.empty()) return std::nullopt;
    auto k = polls_.front();
    polls_.pop_front();
    return k;
}
