#pragma once
// The hint line, row 21 of every screen: a text from column 3 in HintColour, and the key
// prompt at its end, where the cursor waits for the user's key.
#include <functional>
#include <string_view>

namespace ui {

struct Colours;
struct Display;
class TextScreen;

namespace hint {

constexpr int kRow = 21;
constexpr int kColumn = 3;
constexpr int kPromptColumn = 78;

// The texts more than one screen writes there.
extern const std::string_view kEsc;           // 77 characters, set as the run's esc_hint
extern const std::string_view kWeiterKorrektur;  // 77 characters, from column 2
extern const std::string_view kStop;          // while a table prints
extern const std::string_view kAbortOrGoOn;   // after F3 or a printer fault in a table

}  // namespace hint

// The text on the hint line in HintColour; afterwards the colour is TextColour again.
void ShowHint(Display& d, std::string_view utf8, int column = hint::kColumn);
// The same in given colours, for messages that must stay readable before the first menu.
void ShowHint(TextScreen& s, const Colours& c, std::string_view utf8, int column = hint::kColumn);
// A text of CP437 bytes (the settings' names) on the hint line.
void ShowHintCp437(TextScreen& s, const Colours& c, std::string_view bytes);
// The hint line blanked in TextColour: 76 blanks from `column`.
void ClearHint(Display& d, int column = hint::kColumn);
void ClearHint(TextScreen& s, const Colours& c, int column = hint::kColumn);

// Waits with the cursor at the end of the hint line until a key comes that `wanted`
// accepts (any key when there is no test) and returns it.
int PromptKey(Display& d, const std::function<bool(int)>& wanted = {},
               int column = hint::kPromptColumn);

// The A/W choice of table printing: true for A (abort); W puts the stop hint back, with
// the cursor hidden, and gives false.
bool AbortOrGoOn(Display& d, const Colours& c);

}  // namespace ui
