// The terminal's keys as DOS keys. Each table line is one key: what the terminal sends
// (a character, an ncurses key code, an escape sequence) and the DOS key it is.
#include <cstring>

#include "cp437/cp437.h"
#include "platform/keys.h"
#include "platform/terminal_parts.h"

namespace {

// Characters that are a key of their own; every other one is its CP437 code.
constexpr struct {
    int character;
    int dos_key;
} kCharacterKeys[] = {
    {'\r', key::Enter},
    {'\n', key::Enter},
    {127, key::Backspace},  // DEL: what most terminals send for Backspace
    {8, key::Backspace},    // ^H
};

// ncurses' codes for the keys the terminal's description names.
constexpr struct {
    int curses_key;
    int dos_key;
} kCursesKeys[] = {
    {KEY_ENTER, key::Enter},
    {KEY_BACKSPACE, key::Backspace},
    {KEY_UP, key::Up},
    {KEY_DOWN, key::Down},
    {KEY_LEFT, key::Left},
    {KEY_RIGHT, key::Right},
    {KEY_IC, key::Ins},
    {KEY_DC, key::Del},
    {KEY_HOME, key::Home},
    {KEY_A1, key::Home},   // keypad corners, where a description names them so
    {KEY_END, key::End},
    {KEY_C1, key::End},
    {KEY_PPAGE, key::PgUp},
    {KEY_A3, key::PgUp},
    {KEY_NPAGE, key::PgDn},
    {KEY_C3, key::PgDn},
    {KEY_BTAB, key::extended(15)},  // Shift-Tab
    {KEY_F(1), key::extended(59)},
    {KEY_F(2), key::extended(60)},
    {KEY_F(3), key::extended(61)},
    {KEY_F(4), key::extended(62)},
    {KEY_F(5), key::extended(63)},
    {KEY_F(6), key::extended(64)},
    {KEY_F(7), key::extended(65)},
    {KEY_F(8), key::extended(66)},
    {KEY_F(9), key::extended(67)},
    {KEY_F(10), key::extended(68)},
    {KEY_F(11), key::extended(133)},
    {KEY_F(12), key::extended(134)},
};

// The keypad in application mode (the program switches it on) sends these, whether the
// terminal's description knows them or not; each is the key printed on it. Home and End
// come in several forms (tmux sends ESC [ 1 ~ even under TERM=xterm-256color, whose
// description says ESC O H); every form is the key.
constexpr struct {
    const char* sequence;
    int dos_key;
} kKeypad[] = {
    {"\033OM", key::Enter},
    {"\033Op", '0'},
    {"\033Oq", '1'},
    {"\033Or", '2'},
    {"\033Os", '3'},
    {"\033Ot", '4'},
    {"\033Ou", '5'},
    {"\033Ov", '6'},
    {"\033Ow", '7'},
    {"\033Ox", '8'},
    {"\033Oy", '9'},
    {"\033On", '.'},
    {"\033Ol", ','},
    {"\033Om", '-'},
    {"\033Ok", '+'},
    {"\033Oj", '*'},
    {"\033Oo", '/'},
    {"\033[1~", key::Home},
    {"\033[4~", key::End},
    {"\033[H", key::Home},
    {"\033[F", key::End},
    {"\033OH", key::Home},
    {"\033OF", key::End},
    {"\033[7~", key::Home},
    {"\033[8~", key::End},
};
// ncurses hands the keypad's keys out as these codes, past its own.
constexpr int kFirstKeypadCode = KEY_MAX + 1;

// Alt with a key: DOS's extended key with the key's scan code. The letter keys by their
// row of the PC keyboard, each row's scan codes counting up from its first key.
constexpr struct {
    const char* letters;
    int first_scan;
} kAltLetterRows[] = {
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
};
constexpr struct {
    int character;
    int dos_key;
} kAltKeys[] = {
    {'1', key::extended(120)},
    {'2', key::extended(121)},
    {'3', key::extended(122)},
    {'4', key::extended(123)},
    {'5', key::extended(124)},
    {'6', key::extended(125)},
    {'7', key::extended(126)},
    {'8', key::extended(127)},
    {'9', key::extended(128)},
    {'0', key::extended(129)},
    {'-', key::extended(130)},
    {'=', key::extended(131)},
};

}  // namespace

namespace terminal {

void define_keypad_keys() {
    for (std::size_t i = 0; i < std::size(kKeypad); ++i)
        define_key(kKeypad[i].sequence, kFirstKeypadCode + static_cast<int>(i));
}

}  // namespace terminal

std::optional<int> dos_key_of(bool is_code, int value) {
    if (!is_code) {
        for (const auto& k : kCharacterKeys)
            if (k.character == value) return k.dos_key;
        if (value == 0) return std::nullopt;
        if (value < 128) return value;
        const std::string b = cp437::from_utf8(cp437::encode_utf8(static_cast<char32_t>(value)));
        if (b.size() != 1 || b[0] == '?') return std::nullopt;
        return static_cast<unsigned char>(b[0]);
    }
    for (const auto& k : kCursesKeys)
        if (k.curses_key == value) return k.dos_key;
    if (value >= kFirstKeypadCode && value < kFirstKeypadCode + static_cast<int>(std::size(kKeypad)))
        return kKeypad[value - kFirstKeypadCode].dos_key;
    return std::nullopt;
}

std::optional<int> dos_alt_key_of(int value) {
    if (value >= 'A' && value <= 'Z') value += 'a' - 'A';
    if (value >= 'a' && value <= 'z') {
        for (const auto& row : kAltLetterRows)
            if (const char* at = std::strchr(row.letters, value))
                return key::extended(row.first_scan + static_cast<int>(at - row.letters));
    }
    for (const auto& k : kAltKeys)
        if (k.character == value) return k.dos_key;
    return std::nullopt;
}

std::optional<int> TerminalConsole::after_escape() {
    // Whatever came with the Esc is already read ahead: a lone Esc has nothing behind it.
    wint_t next = 0;
    const int got = terminal::get_key(next, 0, screen_->in_fd);
    if (got == ERR) return key::Esc;
    if (got == KEY_CODE_YES || next == key::Esc) {
        pending_ = {got, static_cast<int>(next)};
        input_drained_ = false;
        return key::Esc;
    }
    if (next == '[' || next == 'O') {
        // A sequence the terminal's description does not name: no key of the program.
        // CSI runs to its final byte; SS3 is one more character.
        for (wint_t c = 0; terminal::get_key(c, 0, screen_->in_fd) == OK;)
            if (next == 'O' || (c >= 0x40 && c <= 0x7E)) break;
        return std::nullopt;
    }
    return dos_alt_key_of(static_cast<int>(next));  // Alt with a key
}
