// The real program in a terminal that misbehaves or is misused: sizes past
// what ncurses can hold, bytes that decode to no key, a long paste with a
// signal in the middle, every signal that ends a process, and stops that do
// or cannot happen.  Each time the program goes on, or ends and gives the
// terminal back as it found it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// The most resident memory the program may take at any size: it holds at
// most 1,000 x 1,000 cells (some 155 MB there); 10,000 x 10,000 took 6.6 GB
// before.  The sanitizers add their shadow and keep what is freed a while.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long mostResidentMb = 1024;
#else
constexpr long mostResidentMb = 256;
#endif

// The sizes are what the pane's terminal reports, beyond what tmux itself
// can be made: the pane shows the corner of what the program drew for them.
// A pane too small for the window says on its last row what size the
// program last drew for.  A size set while the program is stopped is the
// one it finds as it takes the terminal back after `fg`.
TEST_F(TerminalProgram, SizesPastWhatNcursesHoldsAreCutAndItDrawsAgainAtANormalSize) {
    ASSERT_NO_FATAL_FAILURE(start(ofSize(50, 20)));
    ASSERT_TRUE(session_->waitForText("(it is 50x20)")) << session_->screen();
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    const std::optional<std::string> home = answered({"BTab", "Home"});
    ASSERT_TRUE(home);
    const std::string top = beforeListRows(*home);
    struct Row {
        int cols, rows;
        bool whileStopped;
    };
    const std::vector<Row> sizes{{32768, 20, false},    {20, 32768, false},   {32768, 32768, false},
                                 {65535, 65535, false}, {5000, 5000, false},  {1001, 1001, false},
                                 {32768, 32768, true},  {65535, 20, true},    {20, 40000, true},
                                 {10000, 10000, true},  {5000, 5000, true},   {1001, 1001, true}};
    bool atEnd = false;
    for (const Row &row : sizes) {
        SCOPED_TRACE(std::to_string(row.cols) + "x" + std::to_string(row.rows) +
                     (row.whileStopped ? " while stopped" : ""));
        const std::string before = session_->screen();
        atEnd = !atEnd;
        const std::string key = atEnd ? "End" : "Home";
        if (row.whileStopped) {
            ASSERT_NO_FATAL_FAILURE(signalProgram(SIGTSTP));
            ASSERT_NO_FATAL_FAILURE(forgetExitCode());
            setTerminalSize(row.cols, row.rows);
            session_->literal("fg; s=$?; echo $s > " + (dir_ / "exit").string());
            session_->keys({"Enter"});
            // Drawn again as it came back, for a size other than the pane's:
            // frames, or the notice of a terminal too short.
            ASSERT_TRUE(session_->waitFor([&](const std::string &s) {
                const bool drawn = s.find("───") != std::string::npos || s.find("(it is ") != std::string::npos;
                return programEnded() || (drawn && s.find("(it is 50x20)") == std::string::npos);
            })) << session_->screen();
            ASSERT_FALSE(programEnded()) << "it ended as it took the terminal back: " << session_->screen();
            setTerminalSize(50, 20);
            ASSERT_TRUE(pressUntil(key, [&](const std::string &s) {
                return s.find("(it is 50x20)") != std::string::npos && (beforeListRows(s) == top) != atEnd;
            })) << (programEnded() ? "it ended: " : "") << session_->screen();
        } else {
            setTerminalSize(row.cols, row.rows);
            // Drawn for the new size: the resize is answered before the key.
            session_->keys({key});
            ASSERT_TRUE(session_->waitFor([&](const std::string &s) { return s != before; })) << before;
            setTerminalSize(50, 20);
            ASSERT_TRUE(session_->waitFor([&](const std::string &s) {
                return s.find("(it is 50x20)") != std::string::npos && (beforeListRows(s) == top) != atEnd;
            })) << session_->screen();
        }
        const long peakMb = programPeakKb() / 1024;
        EXPECT_GT(peakMb, 0) << "no VmHWM for the program";
        ASSERT_LT(peakMb, mostResidentMb);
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

// Under a limit on its address space the program runs, or ends with one
// line that says why, on the shell's own screen once the terminal is
// given back, and a failing exit code: never an abort, a line wiped with
// the alternate screen, or a crash.  The limits go from the least its
// libraries load in (found by halving) up, a step at a time, to one it
// shows its window in; somewhere between it runs out of memory.  A window
// that shows is then resized past what it has memory for, and back.
class LimitedProgram : public TerminalProgram {
protected:
    enum class Outcome { NotLoaded, Line, Ran };
    struct Run {
        Outcome outcome = Outcome::Line;
        std::string said;  // the lines between the command and the shell's exit= line
    };

    void runWithin(long kb, Run &run) {
        SCOPED_TRACE("ulimit -v " + std::to_string(kb));
        run = Run{};
        Start how = ofSize(300, 30);  // the command on one line
        how.addressSpaceKb = kb;
        how.windowShows = false;
        ASSERT_NO_FATAL_FAILURE(start(how));
        // Its pid is known once its shell has written it.
        const auto ended = [&] { return programPid() > 1 && programEnded(); };
        ASSERT_TRUE(session_->waitFor([&](const std::string &s) {
            return ended() || s.find("loaded modules") != std::string::npos;
        })) << session_->screen();
        const bool shown = !ended();
        if (shown) {
            setTerminalSize(1000, 1000);
            setTerminalSize(300, 30);
            // Signals are answered before keys: the menu shows once both resizes were.
            session_->keys({"F10"});
            ASSERT_TRUE(session_->waitFor([&](const std::string &s) { return ended() || infoMenuOpen(s); }))
                << session_->screen();
            if (!ended()) session_->keys({"Escape", "C-q"});
        }
        const int code = awaitExitCode();
        ASSERT_NE(code, -1) << "the shell never saw the program end: " << session_->screen();
        expectEnded(code);  // the shell's modes, lines read again
        const std::string screen = session_->screen();
        int row = rowWith(screen, "ulimit -v");
        ASSERT_GE(row, 0) << screen;
        std::vector<std::string> lines;
        for (++row; lineOf(screen, row).rfind("exit=", 0) != 0; ++row) {
            ASSERT_LT(row, 30) << "no exit= line: " << screen;
            lines.push_back(lineOf(screen, row));
        }
        for (const std::string &line : lines) run.said += (run.said.empty() ? "" : " / ") + line;
        seen_ += std::to_string(kb) + " KiB: exit " + std::to_string(code) + (shown ? ", window shown" : "") +
                 (run.said.empty() ? "" : ", \"" + run.said + "\"") + "\n";
        if (code == 127 && run.said.find("error while loading shared libraries") != std::string::npos) {
            run.outcome = Outcome::NotLoaded;
        } else if (shown && code == 0 && lines.empty()) {
            run.outcome = Outcome::Ran;
        } else {
            run.outcome = Outcome::Line;
            EXPECT_NE(code, 0) << seen_;
            ASSERT_EQ(lines.size(), 1u) << "one line, on the shell's screen:\n" << screen;
            EXPECT_EQ(lines[0].rfind("tarvelin: ", 0), 0u) << screen;
        }
    }

    std::string seen_;  // every run so far
};

TEST_F(LimitedProgram, UnderAnAddressSpaceLimitItRunsOrEndsWithOneLineAfterGivingTheTerminalBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime reserves terabytes of address space: the program cannot run under "
                    "RLIMIT_AS in this build";
#endif
    constexpr long step = 128;
    long loads = 512 * 1024, fails = 1024;
    Run run;
    ASSERT_NO_FATAL_FAILURE(runWithin(loads, run));
    ASSERT_NE(run.outcome, Outcome::NotLoaded) << seen_;
    while (loads - fails > step) {
        const long middle = (loads + fails) / 2;
        ASSERT_NO_FATAL_FAILURE(runWithin(middle, run));
        (run.outcome == Outcome::NotLoaded ? fails : loads) = middle;
    }
    // Out of memory as it runs, or refused for want of it as the terminal starts.
    const std::vector<std::string> memoryLines{"tarvelin: out of memory: the program has ended.",
                                               "tarvelin: cannot start: cannot use the terminal: there is no "
                                               "memory for it."};
    bool saidMemory = false;
    for (long kb = loads;; kb += step) {
        ASSERT_LT(kb, loads + 48 * 1024) << "it never showed its window:\n" << seen_;
        ASSERT_NO_FATAL_FAILURE(runWithin(kb, run));
        EXPECT_NE(run.outcome, Outcome::NotLoaded) << "loaded at less:\n" << seen_;
        saidMemory = saidMemory || std::find(memoryLines.begin(), memoryLines.end(), run.said) != memoryLines.end();
        if (run.outcome == Outcome::Ran) break;
    }
    EXPECT_TRUE(saidMemory) << "no run said it had no memory:\n" << seen_;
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

// ncurses reads the rest of a mouse report a byte at a time until a byte
// ends it.  One cut short is dropped once read, and the next key is read as
// it is: before, the program waited in that read, and F10 ended the report
// and was typed as "21~".
TEST_F(TerminalProgram, AMouseReportCutShortIsDroppedAndTheNextKeyIsReadAsItIs) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    session_->bytes("\x1b[<1;2");
    ASSERT_TRUE(session_->waitFor([&](const std::string &) { return bytesWaiting() == 0; }))
        << bytesWaiting() << " bytes of the report unread";
    ASSERT_TRUE(answered({})) << "F10 after the report opened no menu";
    session_->keys({"C-q"});
    expectEnded(0);
}

// An exception that nothing catches, on a thread of its own, and an exit
// from a library that gives up (as ncurses does when it runs out of
// memory): the terminal given back first, then the line on the shell's
// screen, and exit code 1.  Before, the words went to the alternate screen
// and were wiped with it, and the shell said "Aborted"; after an exit the
// terminal stayed raw in the alternate screen.
TEST_F(TerminalProgram, AnExceptionNothingCatchesOrAnExitEndsItWithOneLineAfterTheTerminalIsGivenBack) {
    struct Row {
        const char *how;
        const char *line;
    };
    const std::vector<Row> rows{
        {"throw", "tarvelin: ended by an error: thrown on a thread of the test's own."},
        {"exit", "tarvelin: the terminal library ended the program."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.how);
        const std::string fifo = (dir_ / (std::string("throw-") + row.how)).string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        Start how = ofSize(300, 30);
        // The sanitizers' runtime, when loaded at all, must come first; here it follows the thrower.
        how.prefix = "env ASAN_OPTIONS=${ASAN_OPTIONS}:verify_asan_link_order=0 LD_PRELOAD=" +
                     std::string(TERMINAL_TEST_THROWER) + " TARVELIN_TEST_THROW_FIFO=" + fifo +
                     " TARVELIN_TEST_THROW_HOW=" + row.how + " ";
        ASSERT_NO_FATAL_FAILURE(start(how));
        ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << "the thrower is not waiting on its FIFO";
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
        expectEnded(1);
        const std::string screen = session_->screen();
        // The command's last row, then the line, then the shell's exit= line.
        const int said = rowWith(screen, "tarvelin: ");
        ASSERT_GT(said, rowWith(screen, "TARVELIN_TEST_THROW_FIFO")) << screen;
        EXPECT_NE(lineOf(screen, said - 1).find("echo \"exit"), std::string::npos) << screen;
        EXPECT_EQ(lineOf(screen, said), row.line) << screen;
        EXPECT_EQ(lineOf(screen, said + 1), "exit=1") << screen;
    }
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
