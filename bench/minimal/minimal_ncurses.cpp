// The yardstick of start-up: a minimal ncursesw program that draws one full 80 x 25 screen
// of framed text, as the program's main menu is, and waits for a key.
#include <clocale>
#include <string>

#include <ncurses.h>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    noecho();
    attron(COLOR_PAIR(1));
    std::wstring line(78, L'═');
    mvaddwstr(0, 0, (L"╔" + line + L"╗").c_str());
    for (int row = 1; row < 21; ++row) {
        std::wstring text = L"║  Zeile " + std::to_wstring(row);
        text.resize(79, L' ');
        mvaddwstr(row, 0, (text + L"║").c_str());
    }
    mvaddwstr(21, 0, (L"╚" + line + L"╝").c_str());
    refresh();
    getch();
    endwin();
    return 0;
}
