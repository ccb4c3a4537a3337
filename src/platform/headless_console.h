#pragma once
// The test backend: keys come from a script, the screen stays in memory.
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"

// Thrown when the program waits for a key and the script has none left.
struct KeyScriptEnded : std::runtime_error {
    KeyScriptEnded() : std::runtime_error("key script ended") {}
};

class HeadlessConsole : public Console {
public:
    HeadlessConsole() = default;
    explicit HeadlessConsole(std::vector<int> keys) { push(keys); }

    // Keys for read_key, in order.
    void push(int k) { keys_.push_back(k); }
    void push(const std::vector<int>& ks) { keys_.insert(keys_.end(), ks.begin(), ks.end()); }
    // Types a text: each byte of the UTF-8 text converted to CP437 becomes one key.
    void type(const std::string& utf8);
    // Answers for poll_key, one entry per poll (nullopt: no key waiting at that poll).
    // When this script is empty a poll finds no key.
    void push_poll(std::optional<int> k) { polls_.push_back(k); }
    // For fuzzing: polls take their keys from the read_key script, and a poll on an empty
    // script ends the run like a read does.
    void set_polls_take_keys(bool on) { polls_take_keys_ = on; }

    int read_key(const VideoMemory& video) override;
    std::optional<int> poll_key(const VideoMemory& video) override;
    void show(const VideoMemory&) override { ++shows_; }
    void beep() override { ++beeps_; }
    int video_mode() const override { return mode_; }
    Date today() const override { return date_; }

    void set_video_mode(int m) { mode_ = m; }
    void set_date(Date d) { date_ = d; }
    int beeps() const { return beeps_; }
    int polls() const { return polls_made_; }
    std::size_t keys_left() const { return keys_.size(); }

private:
    int next_key();

    std::deque<int> keys_;
    std::deque<std::optional<int>> polls_;
    int mode_ = kColourTextMode;
    Date date_{22, 12, 2026};
    int beeps_ = 0;
    int shows_ = 0;
    int polls_made_ = 0;
    bool polls_take_keys_ = false;
};
