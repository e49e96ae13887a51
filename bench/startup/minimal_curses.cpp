// The start-up benchmark's measure for the program in a terminal: the least
// ncurses program that fills the screen as the program does (a frame, a
// caption, three framed lists, the first with as many items as fit of the
// program's before list), told shown the same way (bench::ShownSignal).
//
//   bench_minimal_curses --items=N
#include <curses.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/shown_signal.h"

int main(int argc, char **argv) {
    int items = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--items=", 8) == 0) items = std::atoi(argv[i] + 8);
    bench::ShownSignal shown;
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        init_pair(1, COLOR_WHITE, COLOR_BLUE);
    }
    box(stdscr, 0, 0);
    attron(COLOR_PAIR(1) | A_BOLD);
    mvhline(0, 1, ' ', COLS - 2);
    mvprintw(0, 2, "Minimal");
    attroff(COLOR_PAIR(1) | A_BOLD);
    const int width = (COLS - 4) / 3;
    for (int column = 0; column < 3; ++column) {
        WINDOW *frame = derwin(stdscr, LINES - 6, width, 2, 1 + column * (width + 1));
        box(frame, 0, 0);
        for (int row = 1; column == 0 && row < LINES - 7 && row <= items; ++row) {
            char text[64];
            std::snprintf(text, sizeof text, "module%05d", row - 1);
            mvwaddnstr(frame, row, 1, text, width - 2);
        }
        touchwin(stdscr);
    }
    mvprintw(LINES - 3, 2, "[ List differences ]  [ Reset all ]  [X] by name  [ ] by count");
    refresh();
    shown.shown();
    while (getch() != ERR) {
    }
    endwin();
    return 0;
}
