// Copying a canvas to the terminal: each role becomes attributes and a
// colour pair; icons become half-block pixels where the terminal has the
// colours for them, and '#' marks where it has not.
#include <ncursesw/curses.h>

#include "presentation/terminal/terminal_screen.h"

namespace platform::terminal {

namespace {

// Numbering starts at 1 because ncurses keeps pair 0 for the terminal's default colours.
enum Pair : short {
    CaptionActivePair = 1,
    CaptionInactivePair,
    ButtonPair,
    ButtonFocusedPair,
    ButtonPushedPair,
    FocusedPair,
    SelectionPair,
    SelectionFocusedPair,
    MenuSelectedPair,
    PopupPair,
    NoticePair,
    FocusedFramePair,
    // Nine choices for each half take 81 pairs, 16 to 96, so a named pair added above must stay
    // below 16.
    PictureBase = 16,  // then one pair for each top and bottom colour, 0-7 or none
};
constexpr int pictureColours = 9;

struct Style {
    attr_t attributes = A_NORMAL;
    short pair = 0;
};

// Roles not listed, Thumb among them, get plain text in the default colours. Picture does too,
// until show() puts in the pair for its two colours.
Style colourStyle(Role role) {
    switch (role) {
    case Role::CaptionActive: return {A_BOLD, CaptionActivePair};
    case Role::CaptionInactive: return {A_NORMAL, CaptionInactivePair};
    case Role::MenuSelected: return {A_NORMAL, MenuSelectedPair};
    case Role::Popup: return {A_NORMAL, PopupPair};
    case Role::Button: return {A_NORMAL, ButtonPair};
    case Role::ButtonFocused: return {A_BOLD, ButtonFocusedPair};
    case Role::ButtonPushed: return {A_BOLD, ButtonPushedPair};
    case Role::Focused: return {A_BOLD, FocusedPair};
    case Role::FocusedFrame: return {A_BOLD, FocusedFramePair};
    case Role::Selection: return {A_NORMAL, SelectionPair};
    case Role::SelectionFocused: return {A_BOLD, SelectionFocusedPair};
    case Role::Disabled: return {A_DIM, 0};
    case Role::Notice: return {A_BOLD, NoticePair};
    default: return {};
    }
}

// The pair stays 0 throughout, so attributes alone tell roles apart: a selection is reversed, and
// one with the focus is bold as well.
Style monochromeStyle(Role role) {
    switch (role) {
    case Role::CaptionActive: return {A_REVERSE | A_BOLD, 0};
    case Role::CaptionInactive:
    case Role::MenuSelected:
    case Role::Button:
    case Role::Selection:
    case Role::Thumb: return {A_REVERSE, 0};
    case Role::ButtonFocused:
    case Role::SelectionFocused:
    case Role::Notice: return {A_REVERSE | A_BOLD, 0};
    case Role::ButtonPushed:
    case Role::Focused:
    case Role::FocusedFrame: return {A_BOLD, 0};
    case Role::Disabled: return {A_DIM, 0};
    default: return {};
    }
}

// Index 8 stands for no colour and becomes -1, the terminal's own default, which init_pair accepts
// only after use_default_colors().
short colourOf(std::uint8_t index) { return index < 8 ? static_cast<short>(index) : short{-1}; }

}  // namespace

// Needs the screen that newterm made. Returning early leaves `colours_` false, and show() then
// takes the monochrome styles.
void TerminalScreen::setUpColours() {
    if (!::has_colors() || ::start_color() != OK) return;
    ::use_default_colors();
    colours_ = true;
    ::init_pair(CaptionActivePair, COLOR_WHITE, COLOR_BLUE);
    ::init_pair(CaptionInactivePair, COLOR_BLACK, COLOR_WHITE);
    ::init_pair(ButtonPair, COLOR_BLACK, COLOR_WHITE);
    ::init_pair(ButtonFocusedPair, COLOR_BLACK, COLOR_CYAN);
    ::init_pair(ButtonPushedPair, COLOR_WHITE, COLOR_BLACK);
    ::init_pair(FocusedPair, COLOR_BLACK, COLOR_CYAN);
    ::init_pair(SelectionPair, COLOR_BLACK, COLOR_WHITE);
    ::init_pair(SelectionFocusedPair, COLOR_WHITE, COLOR_BLUE);
    ::init_pair(MenuSelectedPair, COLOR_WHITE, COLOR_BLUE);
    ::init_pair(PopupPair, COLOR_BLACK, COLOR_WHITE);
    ::init_pair(NoticePair, COLOR_BLACK, COLOR_YELLOW);
    ::init_pair(FocusedFramePair, COLOR_CYAN, -1);
    // The last picture pair is 16 + 8 * 9 + 8 = 96, so a terminal with 64 pairs gets the '#' marks
    // and one with 256 gets pictures.
    colourPictures_ = unicode_ && COLOR_PAIRS > PictureBase + pictureColours * pictureColours;
    if (!colourPictures_) return;
    for (int top = 0; top < pictureColours; ++top)
        for (int bottom = 0; bottom < pictureColours; ++bottom)
            ::init_pair(static_cast<short>(PictureBase + top * pictureColours + bottom),
                        colourOf(static_cast<std::uint8_t>(top)), colourOf(static_cast<std::uint8_t>(bottom)));
}

void TerminalScreen::show(const Canvas &canvas, bool repaintAll) {
    ::werase(stdscr);
    // The canvas and the ncurses screen may differ in size: only the part common to both is
    // written, and the erase above leaves the rest blank.
    for (int row = 0; row < canvas.rows() && row < LINES; ++row) {
        for (int col = 0; col < canvas.cols() && col < COLS; ++col) {
            const Cell &cell = canvas.at(col, row);
            // Writing a blank here would overwrite half of the wide character placed from the cell
            // to the left.
            if (cell.continuation) continue;
            std::wstring text = cell.text;
            Style style = colours_ ? colourStyle(cell.role) : monochromeStyle(cell.role);
            if (cell.role == Role::Picture) {
                // Must match the numbering in setUpColours(): foreground 2 over background 5 is 16
                // + 2 * 9 + 5 = 39. Without picture colours, a cell with a colour in either half
                // becomes '#', and one with none a space.
                if (colourPictures_)
                    style.pair = static_cast<short>(PictureBase + cell.foreground * pictureColours + cell.background);
                else
                    text = cell.foreground < 8 || cell.background < 8 ? L"#" : L" ";
            }
            // Empty text is written as a space and text setcchar refuses as '?', both with these
            // attributes, so the cell keeps its style.
            if (cell.underline) style.attributes |= A_UNDERLINE;
            cchar_t c{};
            if (::setcchar(&c, text.empty() ? L" " : text.c_str(), style.attributes, style.pair, nullptr) != OK)
                ::setcchar(&c, L"?", style.attributes, style.pair, nullptr);
            ::mvwadd_wch(stdscr, row, col, &c);
        }
    }
    // Makes the next doupdate clear the terminal and send every cell, for when its contents may no
    // longer match what ncurses remembers.
    if (repaintAll) ::clearok(curscr, TRUE);
    ::wnoutrefresh(stdscr);
    // Nothing reaches the terminal before this; wnoutrefresh only fills ncurses' virtual screen.
    update();
}

}  // namespace platform::terminal
