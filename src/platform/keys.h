#pragma once
// Keys as DOS delivers them: a normal key is its code 1-255, an extended key is 0 followed
// by a scan code; here an extended key is kExtended + scan code.
namespace key {

constexpr int kExtended = 0x100;
constexpr int extended(int scan) { return kExtended + scan; }
constexpr bool is_extended(int k) { return k >= kExtended; }
constexpr int scan_code(int k) { return k - kExtended; }

// A letter key typed in either case; `upper` is the capital letter.
constexpr bool is_letter(int k, char upper) { return k == upper || k == upper + ('a' - 'A'); }

constexpr int CtrlG = 7;
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int Up = extended(72);
constexpr int Down = extended(80);
constexpr int Left = extended(75);
constexpr int Right = extended(77);
constexpr int Ins = extended(82);
constexpr int Del = extended(83);
constexpr int F3 = extended(61);
constexpr int Home = extended(71);
constexpr int End = extended(79);
constexpr int PgUp = extended(73);
constexpr int PgDn = extended(81);

}  // namespace key
