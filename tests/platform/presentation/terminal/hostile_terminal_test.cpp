// The real program in a terminal that misbehaves or is misused: sizes past
// what ncurses can hold, bytes that decode to no key, a long paste with a
// signal in the middle, every signal that ends a process, and stops that do
// or cannot happen.  Each time the program goes on, or ends and gives the
// terminal back as it found it.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "terminal_program.h"

namespace {

using namespace terminal_test;
using namespace std::chrono_literals;

std::string repeated(const std::string &text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// The sizes are what the pane's terminal reports, beyond what tmux itself
// can be made: the pane shows the corner of what the program drew for them.
// A pane too small for the window says on its last row what size the
// program last drew for.
TEST_F(TerminalProgram, SizesPastWhatNcursesHoldsAreCutAndItDrawsAgainAtANormalSize) {
    ASSERT_NO_FATAL_FAILURE(start(ofSize(50, 20)));
    ASSERT_TRUE(session_->waitForText("(it is 50x20)")) << session_->screen();
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    const std::optional<std::string> home = answered({"BTab", "Home"});
    ASSERT_TRUE(home);
    const std::string top = beforeListRows(*home);
    const std::vector<std::pair<int, int>> sizes{{32768, 20}, {20, 32768}, {32768, 32768},
                                                 {65535, 65535}, {5000, 5000}, {1001, 1001}};
    bool atEnd = false;
    for (const auto &[cols, rows] : sizes) {
        SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
        const std::string before = session_->screen();
        setTerminalSize(cols, rows);
        // Drawn for the new size: the resize is answered before the key.
        atEnd = !atEnd;
        session_->keys({atEnd ? "End" : "Home"});
        ASSERT_TRUE(session_->waitFor([&](const std::string &s) { return s != before; })) << before;
        setTerminalSize(50, 20);
        ASSERT_TRUE(session_->waitFor([&](const std::string &s) {
            return s.find("(it is 50x20)") != std::string::npos && (beforeListRows(s) == top) != atEnd;
        })) << session_->screen();
    }
    session_->keys({"C-q"});
    expectEnded(0);
}

TEST_F(TerminalProgram, StartsInATerminalPastWhatNcursesHolds) {
    for (const auto &[cols, rows] : std::vector<std::pair<int, int>>{{32768, 32768}, {65535, 20}}) {
        SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
        Start how = ofSize(50, 20);
        how.reportedSize = {cols, rows};
        how.prefix = "env COLUMNS=99999 ";  // which ncurses would believe before the terminal
        how.windowShows = false;
        ASSERT_NO_FATAL_FAILURE(start(how));
        // Drawn for the size it started at: a frame, or the notice of a pane too short for it.
        ASSERT_TRUE(session_->waitFor([](const std::string &s) {
            return s.find("───") != std::string::npos || s.find("(it is 1000x20)") != std::string::npos;
        })) << session_->screen();
        setTerminalSize(50, 20);
        ASSERT_TRUE(session_->waitFor([](const std::string &s) {
            return s.find("(it is 50x20)") != std::string::npos && s.find("loaded modules") != std::string::npos;
        })) << session_->screen();
        session_->keys({"C-q"});
        expectEnded(0);
    }
}

TEST_F(TerminalProgram, BytesThatDecodeToNoKeyAreInputAndTheProgramGoesOn) {
    struct Row {
        const char *name;
        const char *prefix;
        std::string press;  // what one key press sends
        int presses;
    };
    // Typed one press at a time, so each comes in a read of its own; then
    // one more with Alt+C right behind it, in one write, which is read as
    // it is.
    const std::vector<Row> rows{
        {"stray 0xFF bytes", "", "\xFF", 1000},
        {"a non-ASCII letter typed where the locale is ASCII", "env LC_ALL=C ", "\xC3\xA9", 500},
        {"a Latin-1 terminal", "", "\xE9", 1000},
        {"UTF-8 cut short", "", "\xE2\x82", 500},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Start how;
        how.prefix = row.prefix;
        ASSERT_NO_FATAL_FAILURE(start(how));
        ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
        for (int i = 0; i < row.presses; ++i) session_->bytes(row.press);
        session_->bytes(row.press + "\x1b" "c");
        ASSERT_TRUE(session_->waitForText("[x] by count")) << session_->screen();
        session_->keys({"M-c"});
        ASSERT_TRUE(session_->waitForText("[ ] by count")) << session_->screen();
        session_->keys({"C-q"});
        expectEnded(0);
    }
}

TEST_F(TerminalProgram, APasteIsDrawnAsItIsWorkedOffAndSIGTERMDoesNotWaitForIt) {
    // The session's own command, not a job of a shell: a shell would read
    // what the program left unread as soon as it has the terminal back.
    Start how;
    how.fromShell = false;
    ASSERT_NO_FATAL_FAILURE(start(how));
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    // Alt+L 10,000 times: "List differences", a new record of the machine each.
    session_->paste(repeated("\x1bl", 10000));
    ASSERT_TRUE(session_->waitFor(afterListFilled, 30s)) << "nothing drawn while the paste was read";
    // tmux hands a paste over as the terminal takes it, so the terminal may
    // hold none of it for a moment while tmux holds the rest; that shows
    // in the terminal soon after, unless the program has read it all.
    const auto someOfThePasteWaits = [&] {
        return session_->waitFor([&](const std::string &) { return bytesWaiting() > 0; });
    };
    ASSERT_TRUE(someOfThePasteWaits()) << "the paste was read before the screen showed it";

    // Working the paste off would take a record of the machine per Alt+L;
    // a program that answers SIGTERM at once leaves most of it unread.
    ASSERT_NO_FATAL_FAILURE(signalProgram(SIGTERM));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!programEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);  // a poll's pace: nothing announces the end
    ASSERT_TRUE(programEnded()) << "still running a minute after SIGTERM, " << bytesWaiting()
                                << " bytes of the paste unread";
    EXPECT_TRUE(someOfThePasteWaits()) << "the program read the whole paste before it ended\n" << session_->screen();
    expectEnded(1);
}

// TERM=linux has ncurses load libgpm for the mouse, which keeps a few bytes;
// the suppression names them (see the file), so a leak of the program's own
// would still end this run with a failing code.
std::string ncursesLeaksPassedOver() {
    return std::string("LSAN_OPTIONS=suppressions=") + TERMINAL_LEAK_SUPPRESSIONS + ":fast_unwind_on_malloc=0";
}

TEST_F(TerminalProgram, TheLinuxConsolesTerminalTypeStartsAndEndsCleanly) {
    Start how;
    how.prefix = "env TERM=linux ";
    how.environment = {ncursesLeaksPassedOver()};
    ASSERT_NO_FATAL_FAILURE(start(how));
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    session_->keys({"C-q"});
    expectEnded(0);
}

struct Ending {
    int signal;
    int exitCode;        // as the shell tells it: 128 and the signal for one that ended the process
    const char *prefix;  // before the program
};

// A signal this build's runtime handles itself (the sanitizers take the
// faults) is theirs to answer, and the program leaves it so.
bool takenByTheRuntime(int number) {
    struct sigaction action = {};
    return ::sigaction(number, nullptr, &action) == 0 &&
           ((action.sa_flags & SA_SIGINFO) != 0 || action.sa_handler != SIG_DFL);
}

class EndingProgram : public TerminalProgram {
protected:
    void endsGivingTheTerminalBack(const std::vector<Ending> &endings) {
        for (const Ending &ending : endings) {
            SCOPED_TRACE(std::string(strsignal(ending.signal)) + (*ending.prefix ? " with " : "") + ending.prefix);
            if (takenByTheRuntime(ending.signal)) continue;
            Start how;
            how.prefix = ending.prefix;
            how.environment = {ncursesLeaksPassedOver()};
            ASSERT_NO_FATAL_FAILURE(start(how));
            EXPECT_NE(session_->modes(), TmuxSession::shellModes) << "the program's modes are its own";
            ASSERT_NO_FATAL_FAILURE(signalProgram(ending.signal));
            expectEnded(ending.exitCode);
        }
    }
};

TEST_F(EndingProgram, ARequestToEndEndsTheLoopAndGivesTheTerminalBack) {
    endsGivingTheTerminalBack({
        {SIGTERM, 1, ""},
        {SIGHUP, 1, ""},
        {SIGINT, 1, ""},
        {SIGQUIT, 1, ""},
        {SIGTERM, 1, "env TERM=linux "},
    });
}

TEST_F(EndingProgram, EveryOtherSignalThatEndsItGivesTheTerminalBackFirst) {
    std::vector<Ending> endings;
    for (int signal : {SIGUSR1, SIGALRM, SIGPIPE, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGSYS,
                       SIGPWR, SIGSTKFLT, SIGTRAP, SIGABRT, SIGILL, SIGSEGV, SIGBUS, SIGFPE, SIGRTMIN, SIGRTMAX})
        endings.push_back({signal, 128 + signal, ""});
    endings.push_back({SIGUSR1, 128 + SIGUSR1, "env TERM=linux "});
    endsGivingTheTerminalBack(endings);
}

TEST_F(TerminalProgram, AfterAStopOrAStopThatCouldNotHappenTheKeysStillMoveTheList) {
    struct Row {
        const char *name;
        bool fromShell;
        int signal;
        const char *lineEnd;  // of the shell's fg, which records how the program ended
    };
    const std::vector<Row> rows{
        // No shell to continue it: the system does not stop it, and it draws on.
        {"SIGTSTP where nothing could continue it", false, SIGTSTP, ""},
        {"SIGTSTP, then fg", true, SIGTSTP, "Enter"},
        // A stop it cannot see leaves the terminal raw for the shell: Ctrl+J ends the line.
        {"SIGSTOP, then fg", true, SIGSTOP, "C-j"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Start how;
        how.fromShell = row.fromShell;
        ASSERT_NO_FATAL_FAILURE(start(how));
        ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
        // Down six times from the first item scrolls the before list; End
        // shows its last items.
        const std::optional<std::string> home = answered({"BTab", "Home"});
        ASSERT_TRUE(home);
        const std::string top = beforeListRows(*home);
        const std::vector<std::string> down(6, "Down");
        const std::optional<std::string> moved = answered(down);
        ASSERT_TRUE(moved);
        const std::string scrolled = beforeListRows(*moved);
        ASSERT_NE(scrolled, top) << *moved;
        const std::optional<std::string> last = answered({"End"});
        ASSERT_TRUE(last);
        const std::string end = beforeListRows(*last);
        ASSERT_NE(end, top) << *last;
        const std::optional<std::string> back = answered({"Home"});
        ASSERT_TRUE(back);
        ASSERT_EQ(beforeListRows(*back), top) << *back;

        ASSERT_NO_FATAL_FAILURE(signalProgram(row.signal));
        if (row.fromShell) {
            forgetExitCode();
            session_->literal("fg; s=$?; echo $s > " + (dir_ / "exit").string());
            session_->keys({row.lineEnd});
        } else {
            ASSERT_NO_FATAL_FAILURE(signalProgram(SIGCONT));
        }
        // The screen gives no sign of when the program has taken the
        // terminal back: End, then Home, each pressed until the list shows
        // it, are keys it read after it had answered the stop and the
        // continue (signals are answered before the next key is read).
        ASSERT_TRUE(pressUntil("End", [&](const std::string &s) { return beforeListRows(s) == end; }))
            << "End never showed the list's end: " << session_->screen();
        ASSERT_TRUE(pressUntil("Home", [&](const std::string &s) { return beforeListRows(s) == top; }))
            << "Home never showed the list's start: " << session_->screen();
        session_->keys(down);
        EXPECT_TRUE(session_->waitFor([&](const std::string &s) { return beforeListRows(s) == scrolled; }, 10s))
            << "Down did not move the selection as before: " << session_->screen();
        session_->keys({"C-q"});
        expectEnded(0);
    }
}

}  // namespace
