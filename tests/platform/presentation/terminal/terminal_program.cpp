/*
 * Runs the program under test in a tmux session and reads it back through captured screens, files
 * and /proc. Free functions turn a capture into cells, colours and list rows, and the fixture's
 * methods pass them to the session as conditions to wait for. start() must come first: it makes
 * the session and has the shell write two files, "pid" and "exit", in the test's own folder. The
 * methods that look at the process begin from the first, those that wait for its end from the
 * second. Keys are followed by waits on what the screen shows.
 */
#include "terminal_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "child_process.h"

namespace terminal_test {

namespace fs = std::filesystem;

// Counts the bytes before offset `at` that begin a UTF-8 character; continuation bytes have 10 as
// their top bits and add nothing. In "é|" the bar is at byte 2 and the answer is 1. An offset past
// the end gives the width of the whole line. Each character is taken as one column wide.
int columnOf(const std::string &line, std::size_t at) {
    int col = 0;
    for (std::size_t i = 0; i < at && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
    return col;
}

// Builds the mouse report that xterm-style terminals send: ESC [ M, then button, column and row,
// each as one byte. 32 is added to each, and one more to the positions, as the report counts from
// 1 and the arguments from 0. Column 4, row 2 gives bytes 37 and 35. Button 3 is the release that
// completes the click.
std::string clickReport(int col, int row) {
    const auto report = [&](int button) {
        return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
               static_cast<char>(33 + row);
    };
    return report(0) + report(3);
}

// Returns all bytes of the character in column `col`, counted from 0, so a frame character of
// three bytes comes back whole. A column past the line's end gives an empty string.
std::string cellAt(const std::string &line, int col) {
    int at = -1;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++at;
        if (at != col) continue;
        std::size_t end = i + 1;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
        return line.substr(i, end - i);
    }
    return {};
}

// Walks the line once, keeping the attributes in force, and returns them on reaching the cell.
// Sequences standing before a cell are applied before it is compared. A column past the end gets
// the attributes left at the end of the line.
CellColours coloursAt(const std::string &colouredLine, int col) {
    CellColours colours;
    int at = 0;
    for (std::size_t i = 0; i < colouredLine.size();) {
        // A capture's escape sequences set attributes only: ESC [ codes m.
        if (colouredLine.compare(i, 2, "\x1b[") == 0) {
            const std::size_t end = colouredLine.find('m', i + 2);
            if (end == std::string::npos) break;
            std::vector<int> codes;
            std::istringstream params(colouredLine.substr(i + 2, end - i - 2));
            for (std::string code; std::getline(params, code, ';');) codes.push_back(std::atoi(code.c_str()));
            // ESC [ m without a code means a reset, the same as code 0.
            if (codes.empty()) codes.push_back(0);
            for (std::size_t k = 0; k < codes.size(); ++k) {
                const int code = codes[k];
                if (code == 0) {
                    colours = CellColours{};
                } else if (code == 1) {
                    colours.bold = true;
                } else if (code == 22) {
                    colours.bold = false;
                } else if (code >= 30 && code <= 37) {
                    colours.foreground = code - 30;
                } else if (code == 39) {
                    colours.foreground = -1;
                } else if (code >= 40 && code <= 47) {
                    colours.background = code - 40;
                } else if (code == 49) {
                    colours.background = -1;
                } else if ((code == 38 || code == 48) && k + 1 < codes.size()) {
                    // The loop's own ++k takes the last step. In 38;5;196;1 the skip goes from 0
                    // to 2, and ++k then reaches the 1, which is read as bold; without the skip,
                    // the colour's numbers would be read as codes.
                    k += codes[k + 1] == 5 ? 2 : 4;  // a colour of 256 or of 24 bits, which the program sets none of
                }
            }
            i = end + 1;
            continue;
        }
        if ((static_cast<unsigned char>(colouredLine[i]) & 0xC0) != 0x80) {
            if (at == col) return colours;
            ++at;
        }
        ++i;
    }
    return colours;
}

std::ostream &operator<<(std::ostream &out, const CellColours &colours) {
    return out << "{" << colours.foreground << " on " << colours.background << (colours.bold ? ", bold" : "") << "}";
}

namespace {

// Where a list's text shows on the screen: from its first column (past the
// window's frame and the list's), under the row of its label (or heading)
// and the frame's top.  A label is known by its end, which the Info menu
// leaves in view.
struct ListPlace {
    const char *label;
    int col, cols, rows;
};
// Columns 4 to 30 here and 34 to 60 for the after list: the two stand side by side, so a row has
// to be cut by columns to keep their texts apart.
constexpr ListPlace beforeList{"(before starting prg)", 4, 27, 4};
constexpr ListPlace afterList{"(after starting prg)", 34, 27, 4};
constexpr ListPlace differencesList{"path / file name", 4, 57, 8};
// The most pages a differences list takes: 32,767 lines, each page showing
// all but one row of lines not shown before.
constexpr int mostDifferencePages = 32767 / (differencesList.rows - 1) + 1;

// The list's text on a line of the screen, with the blanks at its end dropped.
std::string listText(const std::string &line, const ListPlace &list) {
    std::string text;
    for (int c = list.col; c < list.col + list.cols; ++c) text += cellAt(line, c);
    // For an all-blank row the search gives npos, and npos + 1 is 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The list's rows, a line each.
std::string listRows(const std::string &screen, const ListPlace &list) {
    // With the label on row 5, a list of four rows is read from rows 7 to 10. No label gives an
    // empty string, while an empty list gives just its line ends.
    const int labelRow = rowWith(screen, list.label);
    if (labelRow < 0) return {};
    std::string rows;
    for (int row = labelRow + 2; row < labelRow + 2 + list.rows; ++row)
        rows += listText(lineOf(screen, row), list) + "\n";
    return rows;
}

// Looks for something other than line ends, since listRows adds one for each row even when the row
// is blank.
bool listShowsItem(const std::string &screen, const ListPlace &list) {
    return listRows(screen, list).find_first_not_of('\n') != std::string::npos;
}

// A file that can't be opened reads as empty, so callers can poll for one that is yet to be
// written.
std::string readFile(const fs::path &path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The item must stand two rows below the bar, past the menu's frame, so "About..." elsewhere on
// the screen doesn't count.
bool infoMenuOpen(const std::string &screen) {
    const int bar = rowWith(screen, " Info");
    return bar >= 0 && lineOf(screen, bar + 2).find("About...") != std::string::npos;
}

int beforeListFirstRow(const std::string &screen) {
    const int label = rowWith(screen, beforeList.label);
    return label < 0 ? -1 : label + 2;
}

int afterListFirstRow(const std::string &screen) {
    const int label = rowWith(screen, afterList.label);
    return label < 0 ? -1 : label + 2;
}

int beforeListColumn() { return beforeList.col; }

int afterListColumn() { return afterList.col; }

bool beforeListFilled(const std::string &screen) { return listShowsItem(screen, beforeList); }

bool afterListFilled(const std::string &screen) { return listShowsItem(screen, afterList); }

std::string beforeListRows(const std::string &screen) { return listRows(screen, beforeList); }

std::string differencesRows(const std::string &screen) { return listRows(screen, differencesList); }

std::string differencesRow(const std::string &screen, int row) {
    return listText(lineOf(screen, row), differencesList);
}

void TerminalProgram::SetUp() {
    char pattern[] = "/tmp/tarvelin-terminal-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
}

void TerminalProgram::TearDown() {
    // The session goes before the folder that its shell writes to.
    session_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void TerminalProgram::start(const Start &how) {
    std::error_code ignored;
    // Files left by an earlier start in the same test would otherwise be taken for this run's pid
    // and exit code.
    fs::remove(dir_ / "pid", ignored);
    fs::remove(dir_ / "exit", ignored);
    // No core files from the signals that would write them.
    const std::string program = how.program.empty() ? std::string(TARVELIN_PROGRAM) : how.program;
    const std::string limit = how.addressSpaceKb ? "ulimit -v " + std::to_string(*how.addressSpaceKb) + "; " : "";
    // The inner shell writes its own pid and then replaces itself by exec, so that pid becomes the
    // program's. The outer shell outlives it and saves $? at once, before another command can
    // change it.
    const std::string run = "sh -c 'ulimit -c 0; " + limit + "echo $$ > " + (dir_ / "pid").string() + "; exec " +
                            how.prefix + program + "'; s=$?; echo $s > " + (dir_ / "exit").string() +
                            "; echo \"exit=$s\"";
    testing_support::TmuxOptions options;
    options.environment = how.environment;
    // The sleep keeps the pane open after the program ends, so its last screen and modes can still
    // be read.
    if (!how.fromShell) options.command = run + "; exec sleep 600";
    session_ = std::make_unique<TmuxSession>(how.cols, how.rows, options);
    ASSERT_TRUE(session_->started()) << "tmux did not start";
    // When the program is typed into a shell, this size is set before it starts.
    if (how.reportedSize) setTerminalSize(how.reportedSize->first, how.reportedSize->second);
    if (how.fromShell) {
        session_->literal(run);
        session_->keys({"Enter"});
    }
    if (how.windowShows) {
        ASSERT_TRUE(session_->waitForText("loaded modules")) << session_->screen();
    }
}

pid_t TerminalProgram::programPid() const {
    std::ifstream in(dir_ / "pid");
    pid_t pid = -1;
    in >> pid;
    return pid;
}

void TerminalProgram::signalProgram(int signal) {
    const pid_t pid = programPid();
    // kill() takes -1 as all processes it may signal and 0 as the caller's own group, so a missing
    // pid must stop here.
    ASSERT_GT(pid, 1) << "no pid for the program";
    ASSERT_EQ(::kill(pid, signal), 0);
}

// A process counts as ended when its /proc entry is gone or when it is a zombie, state Z, that its
// parent has yet to collect.
bool TerminalProgram::programEnded() const {
    std::ifstream stat("/proc/" + std::to_string(programPid()) + "/stat");
    // The name is in parentheses and may hold blanks; the state follows the last ')'.
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close + 1, 3, " Z ") == 0;
}

// Reads the peak resident size in kB; 0 means that no such line was found.
long TerminalProgram::programPeakKb() const {
    std::ifstream status("/proc/" + std::to_string(programPid()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::string TerminalProgram::library(const std::string &name) const {
    const fs::path path = dir_ / name;
    fs::copy_file(testing_support::probeLibrary(), path, fs::copy_options::overwrite_existing);
    return path.string();
}

void TerminalProgram::setTerminalSize(int cols, int rows) {
    // O_NOCTTY keeps the pane's terminal from becoming the test's controlling terminal.
    const int fd = ::open(session_->paneTty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(::ioctl(fd, TIOCSWINSZ, &size), 0);
    ::close(fd);
}

// In line mode FIONREAD leaves out a line that is still unfinished, so the terminal is switched to
// character mode for the count and then put back, as the program shares these modes. Returns -1 on
// failure.
int TerminalProgram::bytesWaiting() const {
    const int fd = ::open(session_->paneTty().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios modes{};
    const bool lineMode = ::tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
    if (lineMode) {
        termios characters = modes;
        characters.c_lflag &= ~ICANON;
        ::tcsetattr(fd, TCSANOW, &characters);
    }
    int waiting = -1;
    if (::ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
    if (lineMode) ::tcsetattr(fd, TCSANOW, &modes);
    ::close(fd);
    return waiting;
}

// F10 goes in behind the keys, and input is taken in order: once the Info menu shows, the keys
// before it have been read. Escape then closes the menu, and the screen returned is the very one
// that passed the check. A timeout records a failure and gives nullopt.
std::optional<std::string> TerminalProgram::answered(std::vector<std::string> keys) {
    keys.push_back("F10");
    session_->keys(keys);
    if (!session_->waitFor(infoMenuOpen)) {
        ADD_FAILURE() << "the Info menu never opened after the keys: " << session_->screen();
        return std::nullopt;
    }
    session_->keys({"Escape"});
    std::string screen;
    if (!session_->waitFor([&](const std::string &s) {
            screen = s;
            return !infoMenuOpen(s);
        })) {
        ADD_FAILURE() << "the Info menu never closed: " << screen;
        return std::nullopt;
    }
    return screen;
}

TerminalProgram::Found TerminalProgram::findDifference(const std::function<bool(const std::string &)> &wanted) {
    Found found;
    // Returns true while the search should go on: the page arrived and isn't the wanted one. Pages
    // are logged either way.
    const auto seen = [&](const std::optional<std::string> &page) {
        if (page && wanted(*page)) found.screen = page;
        if (page) found.pages += differencesRows(*page) + "--\n";
        return page && !found.screen;
    };
    const std::optional<std::string> first = answered({"Home"});
    if (!seen(first)) return found;
    // From the last page up: the first page up from the last line moves the
    // selection to the top row without scrolling, and once the first page
    // shows again, every line has been shown.
    std::optional<std::string> page = answered({"End"});
    for (int pages = 0; seen(page); ++pages) {
        if (differencesRows(*page) == differencesRows(*first)) return found;
        // The limit is 32767 / 7 + 1 = 4682 pages, so a list that doesn't get back to its first
        // page ends in a failure and not in an endless loop.
        if (pages == mostDifferencePages) {
            ADD_FAILURE() << "the differences list never came back to its first page:\n" << found.pages;
            return found;
        }
        page = answered({"PageUp"});
    }
    return found;
}

// The key may be sent several times, so it must be one that does no harm when repeated.
bool TerminalProgram::pressUntil(const std::string &key, const std::function<bool(const std::string &)> &shown) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        session_->keys({key});
        // How often the key goes again, not a limit: a key that went astray is pressed once more.
        if (session_->waitFor(shown, std::chrono::seconds(1))) return true;
    }
    return false;
}

// Removes the code once it is there, so that the next wait for an exit code can't be met by this
// one.
void TerminalProgram::forgetExitCode() {
    ASSERT_TRUE(session_->waitFor([&](const std::string &) { return !readFile(dir_ / "exit").empty(); }))
        << "the shell never saw the program stop: " << session_->screen();
    fs::remove(dir_ / "exit");
}

int TerminalProgram::awaitExitCode() {
    // The wait is for text, not just for the file: the shell creates it before writing, and atoi
    // of an empty string would pass for exit code 0.
    if (!session_->waitFor([&](const std::string &) { return !readFile(dir_ / "exit").empty(); })) return -1;
    return std::atoi(readFile(dir_ / "exit").c_str());
}

void TerminalProgram::expectEnded(int exitCode) {
    ASSERT_TRUE(session_->waitFor([&](const std::string &) { return !readFile(dir_ / "exit").empty(); }))
        << session_->screen();
    EXPECT_EQ(std::atoi(readFile(dir_ / "exit").c_str()), exitCode) << session_->screen();
    // The shell writes the file at once, while tmux may not yet have read
    // the program's last bytes, which give the modes back.
    std::string modes;
    EXPECT_TRUE(session_->waitFor([&](const std::string &) {
        // Kept outside the lambda so that a failure can print the last modes seen.
        modes = session_->modes();
        return modes == TmuxSession::shellModes;
    })) << modes;
    EXPECT_TRUE(session_->cooked()) << "the terminal was left raw";
}

}  // namespace terminal_test
