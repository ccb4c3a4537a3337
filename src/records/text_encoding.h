#pragma once
// The character sets of the CSV files the command line reads and writes: UTF-8 inside,
// Windows-1252 or Latin-1 at the file where a spreadsheet wants them (converted by iconv).
#include <string>
#include <string_view>

namespace records {

enum class Encoding { utf8, cp1252, latin1, cp437 };  // cp437: the screens' and printer's

// The --encoding option's values: utf-8, cp1252, latin1.
Encoding encoding_named(const std::string& name);

// Converts between UTF-8 and an encoding; utf8 itself is copied. Not shared between threads.
class Recoder {
public:
    enum Direction { to_utf8, from_utf8 };
    Recoder(Encoding encoding, Direction direction);
    ~Recoder();
    Recoder(const Recoder&) = delete;
    Recoder& operator=(const Recoder&) = delete;

    bool copies() const { return handle_ == nullptr; }
    // Appends the converted text; throws Failure naming `what` for a character that has no
    // place in the target.
    void append(std::string& out, std::string_view text, const char* what);

private:
    void* handle_ = nullptr;
    Encoding encoding_;
    Direction direction_;
};

}  // namespace records
