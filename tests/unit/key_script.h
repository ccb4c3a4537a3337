#pragma once
// Key scripts for headless screen tests: plain characters are typed (UTF-8, sent as their
// CP437 codes), {Name} is a special key, e.g. "13,5{Enter}{Up}".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cp437/cp437.h"
#include "platform/keys.h"

inline std::vector<int> keys(const std::string& script) {
    static const std::pair<const char*, int> kNamed[] = {
        {"Enter", key::Enter}, {"Up", key::Up},   {"Down", key::Down}, {"Left", key::Left},
        {"Right", key::Right}, {"Ins", key::Ins}, {"Del", key::Del},   {"BS", key::Backspace},
        {"CtrlG", key::CtrlG}, {"Esc", key::Esc}, {"127", 127},       {"F3", key::F3},
    };
    std::vector<int> out;
    const std::string bytes = cp437::from_utf8(script);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '{') {
            out.push_back(static_cast<unsigned char>(bytes[i]));
            continue;
        }
        const std::size_t end = bytes.find('}', i);
        const std::string name = bytes.substr(i + 1, end - i - 1);
        bool found = false;
        for (auto [n, k] : kNamed)
            if (name == n) out.push_back(k), found = true;
        if (!found) ADD_FAILURE() << "unknown key " << name;
        i = end;
    }
    return out;
}

// The same key n times.
inline std::string times(int n, const std::string& k) {
    std::string s;
    for (int i = 0; i < n; ++i) s += k;
    return s;
}
