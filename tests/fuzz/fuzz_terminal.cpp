// The real program in a pseudo-terminal, driven at random for a while: keys
// and mouse reports, bytes that decode to no key, resizes (sizes past what
// ncurses holds among them), and stops, each with resizes while stopped,
// then continued as a shell's fg does.  It must never end but when the
// input closed its window (then it starts again), must keep answering, and
// its resident memory must stay under a bound.
//
//   fuzz_terminal [--seconds N] [--seed N] [--rss-limit-mb N (0: none)] [--program PATH]
//
// It prints what it did and the program's peak resident memory; a failure
// prints the seed, the last events and the last bytes the program wrote,
// and ends with 1.  The same seed gives the same events, not the same run:
// the program's timing is its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Size {
    int cols = 0, rows = 0;
};

// What the job control process tells the driver.
struct Report {
    enum Kind : int { Started, Stopped, Continued, Ended } kind;
    int value;  // the program's pid, or its wait status
};

void writeAll(int fd, const void *data, std::size_t size) {
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The process between the driver and the program, as a shell is: the
// session's leader, with the program as a job of its own process group in
// the foreground, so a stop really stops it; on 'f' from the driver it
// gives the job the terminal and continues it.  Runs in the forked child.
[[noreturn]] void jobControl(const char *terminal, const std::string &program, int control, int report) {
    ::setsid();
    const int tty = ::open(terminal, O_RDWR);
    if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(2);
    for (int fd = 0; fd < 3; ++fd) ::dup2(tty, fd);
    ::close(tty);
    ::signal(SIGTTOU, SIG_IGN);
    ::signal(SIGTTIN, SIG_IGN);
    ::signal(SIGTSTP, SIG_IGN);
    const pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
        ::signal(SIGTTIN, SIG_DFL);
        ::signal(SIGTSTP, SIG_DFL);
        ::close(control);
        ::close(report);
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "COLUMNS", "LINES"})
            ::unsetenv(name);
        ::setenv("TERM", "xterm-256color", 1);
        if (std::getenv("LC_ALL") == nullptr) ::setenv("LANG", "C.UTF-8", 1);
        char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    ::setpgid(job, job);
    ::tcsetpgrp(STDIN_FILENO, job);
    Report started{Report::Started, job};
    writeAll(report, &started, sizeof started);
    for (;;) {
        pollfd wake{control, POLLIN, 0};
        if (::poll(&wake, 1, 10) > 0) {
            char command = 0;
            if (::read(control, &command, 1) != 1) {  // the driver has gone
                ::kill(-job, SIGKILL);
                ::_exit(0);
            }
            if (command == 'f') {
                ::tcsetpgrp(STDIN_FILENO, job);
                ::kill(-job, SIGCONT);
            }
        }
        int status = 0;
        const pid_t changed = ::waitpid(job, &status, WNOHANG | WUNTRACED | WCONTINUED);
        if (changed != job) continue;
        if (WIFSTOPPED(status)) {
            ::tcsetpgrp(STDIN_FILENO, ::getpgrp());  // the terminal back, as a shell takes it
            Report stopped{Report::Stopped, WSTOPSIG(status)};
            writeAll(report, &stopped, sizeof stopped);
        } else if (WIFCONTINUED(status)) {
            Report continued{Report::Continued, 0};
            writeAll(report, &continued, sizeof continued);
        } else {
            Report ended{Report::Ended, status};
            writeAll(report, &ended, sizeof ended);
            ::_exit(0);
        }
    }
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + ::strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Text with its control bytes written out, for a failure's report.
std::string visible(std::string_view bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c == '\n' || (c >= 0x20 && c != 0x7F)) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        }
    }
    return text;
}

class Failure {
public:
    explicit Failure(std::string why) : why_(std::move(why)) {}
    const std::string &why() const { return why_; }

private:
    std::string why_;
};

// One run of the program in a pseudo-terminal of its own.
class Session {
public:
    Session(const std::string &program, Size size) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw Failure("no pseudo-terminal");
        const std::string terminal = ::ptsname(master_);
        resize(size);
        int control[2], report[2];
        if (::pipe2(control, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) throw Failure("no pipes");
        shell_ = ::fork();
        if (shell_ < 0) throw Failure("cannot fork");
        if (shell_ == 0) {
            ::close(control[1]);
            ::close(report[0]);
            // Kept open across the program's exec only in this process.
            ::fcntl(control[0], F_SETFD, 0);
            ::fcntl(report[1], F_SETFD, 0);
            jobControl(terminal.c_str(), program, control[0], report[1]);
        }
        ::close(control[0]);
        ::close(report[1]);
        control_ = control[1];
        report_ = report[0];
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        const Report started = awaitReport(10s, "the program's start");
        if (started.kind != Report::Started) throw Failure("the job control process did not start the program");
        pid_ = started.value;
    }

    ~Session() {
        if (!ended_ && pid_ > 0) ::kill(-pid_, SIGKILL);
        if (control_ >= 0) ::close(control_);
        if (shell_ > 0) ::waitpid(shell_, nullptr, 0);
        if (report_ >= 0) ::close(report_);
        if (master_ >= 0) ::close(master_);
    }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    pid_t pid() const { return pid_; }
    bool ended() const { return ended_; }
    int status() const { return status_; }
    bool stopped() const { return stopped_; }
    const std::string &tail() const { return tail_; }

    void resize(Size size) {
        winsize w{};
        w.ws_col = static_cast<unsigned short>(size.cols);
        w.ws_row = static_cast<unsigned short>(size.rows);
        ::ioctl(master_, TIOCSWINSZ, &w);
    }

    // What the terminal sends; what its input queue cannot take now is dropped.
    void type(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void signal(int number) {
        if (!ended_) ::kill(pid_, number);
    }

    // A shell's fg.
    void foreground() { writeAll(control_, "f", 1); }

    // Reads what the program wrote and what the job control process told,
    // for up to `time`; true once `until` held (it sees the new bytes).
    template <typename Until>
    bool pump(Clock::duration time, Until until) {
        const auto deadline = Clock::now() + time;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
            const int ready = ::poll(fds, 2, static_cast<int>(std::max<long>(0, left.count())));
            if (ready < 0 && errno != EINTR) throw Failure(std::string("poll: ") + std::strerror(errno));
            if (fds[1].revents & (POLLIN | POLLHUP)) takeReport();
            if (fds[0].revents & POLLIN) {
                std::array<char, 65536> buffer;
                ssize_t n;
                while ((n = ::read(master_, buffer.data(), buffer.size())) > 0) {
                    const std::string_view got(buffer.data(), static_cast<std::size_t>(n));
                    // Kept with a little of what came before, so a sequence split across reads is found.
                    fresh_.append(got);
                    if (fresh_.size() > 2 * buffer.size()) fresh_.erase(0, fresh_.size() - buffer.size());
                    tail_.append(got);
                    if (tail_.size() > 4096) tail_.erase(0, tail_.size() - 4096);
                }
            }
            if (until(fresh_)) return true;
            if (Clock::now() >= deadline || ended_) return until(fresh_);
        }
    }
    void pump(Clock::duration time) {
        pump(time, [](const std::string &) { return false; });
    }
    void forgetOutput() { fresh_.clear(); }

    // Waits for the job control process to report `kind`, or for the
    // program to end, which the caller judges.
    void await(Report::Kind kind, Clock::duration time, const char *what) {
        const auto deadline = Clock::now() + time;
        while (last_ != kind && !ended_) {
            if (Clock::now() >= deadline) throw Failure(std::string("no report of ") + what);
            pump(50ms);
        }
    }

private:
    Report awaitReport(Clock::duration time, const char *what) {
        pollfd wake{report_, POLLIN, 0};
        if (::poll(&wake, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(time).count())) <= 0)
            throw Failure(std::string("no report of ") + what);
        Report got{};
        if (::read(report_, &got, sizeof got) != sizeof got) throw Failure(std::string("no report of ") + what);
        return got;
    }

    void takeReport() {
        Report got{};
        const ssize_t n = ::read(report_, &got, sizeof got);
        if (n != sizeof got) {
            if (!ended_) throw Failure("the job control process ended first");
            return;
        }
        last_ = got.kind;
        stopped_ = got.kind == Report::Stopped;
        if (got.kind == Report::Ended) {
            ended_ = true;
            status_ = got.value;
        }
    }

    int master_ = -1, control_ = -1, report_ = -1;
    pid_t shell_ = -1, pid_ = -1;
    Report::Kind last_ = Report::Started;
    bool ended_ = false, stopped_ = false;
    int status_ = 0;
    std::string fresh_, tail_;
};

long statusKb(pid_t pid, const char *field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

struct Options {
    double seconds = 20;
    std::uint64_t seed = 0;
    long rssLimitMb = 200;
    std::string program = TARVELIN_PROGRAM;
};

class Driver {
public:
    explicit Driver(const Options &options) : options_(options), random_(options.seed) {}

    int run() {
        const auto deadline = Clock::now() + std::chrono::duration<double>(options_.seconds);
        try {
            start();
            auto nextProbe = Clock::now() + 2s;
            while (Clock::now() < deadline) {
                step();
                if (session_->ended()) {
                    if (!WIFEXITED(session_->status()) || WEXITSTATUS(session_->status()) != 0)
                        throw Failure("the program ended: " + describeStatus(session_->status()));
                    start();  // the input closed its window
                    continue;
                }
                if (Clock::now() >= nextProbe) {
                    probe();
                    nextProbe = Clock::now() + 2s;
                }
            }
            finish();
        } catch (const Failure &failure) {
            report(failure.why());
            return 1;
        }
        summary();
        if (options_.rssLimitMb > 0 && peakKb_ > options_.rssLimitMb * 1024) {
            std::printf("fuzz_terminal: the peak resident memory %.1f MB is over the limit of %ld MB\n",
                        peakKb_ / 1024.0, options_.rssLimitMb);
            return 1;
        }
        return 0;
    }

private:
    void start() {
        session_.reset();
        current_ = randomSize();
        if (current_.cols <= 0 || current_.rows <= 0) current_ = {80, 30};
        session_.emplace(options_.program, current_);
        ++sessions_;
        log("start at " + sizeText(current_));
        session_->pump(300ms);
    }

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }

    static std::string sizeText(Size size) { return std::to_string(size.cols) + "x" + std::to_string(size.rows); }

    // Any size a terminal can report, often one past what ncurses holds.
    Size randomSize() {
        static constexpr int huge[] = {1000, 1001, 4096, 5000, 9999, 10000, 32767, 32768, 32769, 65534, 65535};
        const auto side = [&](int kind) {
            switch (kind) {
            case 0: return 1 + pick(20);
            case 1: return 20 + pick(230);
            case 2: return 250 + pick(1000);
            default: return huge[pick(static_cast<int>(std::size(huge)))];
            }
        };
        if (chance(2)) return {0, 0};  // unknown, as a terminal nobody sized
        const int kind = pick(4);
        return {side(chance(70) ? kind : pick(4)), side(chance(70) ? kind : pick(4))};
    }

    std::string randomKey() {
        static const char *const keys[] = {
            "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H", "\x1b[F", "\x1b[5~", "\x1b[6~", "\t", "\x1b[Z", "\r",
            " ", "\x1b", "\x1b[21~", "\x1bi", "\x1bl", "\x1br", "\x1bn", "\x1b" "c", "\x1bI", "\x1b ", "\x0c", "a",
            "z", "L", "\x7f", "\x1b\r", "\x1b\t", "\xc3\xa9", "\xe2\x82", "\xff"};
        return keys[pick(static_cast<int>(std::size(keys)))];
    }

    // Bytes of every kind but those that close the window at once
    // (Ctrl+C, Ctrl+Q): the input closing it would only end the session.
    std::string randomBytes() {
        std::string bytes;
        for (int n = 1 + pick(16); n > 0; --n) {
            char c = static_cast<char>(pick(256));
            if (c == '\x03' || c == '\x11') c = '\x1b';
            bytes += c;
        }
        return bytes;
    }

    // A mouse report in the form the program asks for (SGR), anywhere,
    // also past the screen.
    std::string randomMouse() {
        const int button = std::array{0, 0, 0, 64, 65, 1, 2}[static_cast<std::size_t>(pick(7))];
        const int col = 1 + pick(chance(80) ? std::max(1, std::min(current_.cols, 1000)) : 70000);
        const int row = 1 + pick(chance(80) ? std::max(1, std::min(current_.rows, 1000)) : 70000);
        const std::string at = std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row);
        return "\x1b[<" + at + "M" + (button < 64 ? "\x1b[<" + at + "m" : "");
    }

    void resize(Size size) {
        session_->resize(size);
        if (size.cols > 0 && size.rows > 0) current_ = size;
        ++resizes_;
        if (size.cols > 1000 || size.rows > 1000) ++hugeSizes_;
    }

    // A stop by SIGTSTP (which the program answers, giving the terminal
    // back) or SIGSTOP (which it cannot see), resizes meanwhile, then fg.
    void stopAndContinue() {
        const bool asked = chance(75);
        session_->signal(asked ? SIGTSTP : SIGSTOP);
        session_->await(Report::Stopped, 30s, asked ? "a stop by SIGTSTP" : "a stop by SIGSTOP");
        if (session_->ended()) return;
        ++stops_;
        std::string sizes;
        for (int n = 1 + pick(3); n > 0; --n) {
            const Size size = chance(50) ? Size{32768 + pick(32768), 32768 + pick(32768)} : randomSize();
            resize(size);
            sizes += " " + sizeText(size);
        }
        log(std::string(asked ? "SIGTSTP" : "SIGSTOP") + ", sized" + sizes + " while stopped, fg");
        session_->foreground();
        session_->await(Report::Continued, 10s, "the continuation");
        session_->pump(50ms);
    }

    void step() {
        const int what = pick(100);
        if (what < 45) {
            const std::string key = randomKey();
            log("key " + visible(key));
            session_->type(key);
        } else if (what < 55) {
            const std::string bytes = randomBytes();
            log("bytes " + visible(bytes));
            session_->type(bytes);
        } else if (what < 72) {
            const std::string report = randomMouse();
            log("mouse " + visible(report));
            session_->type(report);
        } else if (what < 88) {
            const Size size = randomSize();
            log("resize to " + sizeText(size));
            resize(size);
        } else if (what < 92) {
            log("SIGWINCH");
            session_->signal(SIGWINCH);
        } else {
            stopAndContinue();
        }
        ++events_;
        session_->pump(std::chrono::milliseconds(pick(20)));
        sample();
    }

    void sample() {
        if (session_->ended()) return;
        peakKb_ = std::max(peakKb_, statusKb(session_->pid(), "VmHWM"));
    }

    // Whether the program still answers: Escape (which closes an open
    // menu), then Ctrl+L, which draws the whole screen again, starting by
    // clearing it.
    void probe() {
        for (int attempt = 0; attempt < 6; ++attempt) {
            session_->type("\x1b");
            session_->pump(150ms);
            session_->forgetOutput();
            session_->type("\x0c");
            if (session_->pump(5s, [](const std::string &out) { return out.find("\x1b[2J") != std::string::npos; })) {
                ++probes_;
                return;
            }
            if (session_->ended()) return;
        }
        throw Failure("the program stopped answering: Ctrl+L drew nothing for 30 s");
    }

    // Escape closes an open menu, Enter the About box (its OK), and Ctrl+Q
    // the main window.
    void finish() {
        log("Escape, Enter, Ctrl+Q until it ends");
        const auto deadline = Clock::now() + 60s;
        while (!session_->ended()) {
            if (Clock::now() >= deadline) throw Failure("the program did not end on Ctrl+Q");
            for (const char *key : {"\x1b", "\r"}) {
                session_->type(key);
                session_->pump(150ms);
            }
            session_->type("\x11");
            session_->pump(1s);
            sample();
        }
        if (!WIFEXITED(session_->status()) || WEXITSTATUS(session_->status()) != 0)
            throw Failure("the program ended: " + describeStatus(session_->status()));
    }

    void log(std::string event) {
        recent_.push_back(std::move(event));
        if (recent_.size() > 40) recent_.pop_front();
    }

    void summary() const {
        const std::string limit =
            options_.rssLimitMb > 0 ? "limit " + std::to_string(options_.rssLimitMb) + " MB" : "no limit";
        std::printf("fuzz_terminal: %ld events in %.0f s, %d session(s): %d resizes (%d past 1000 cells), %d stops, "
                    "%d probes answered; peak resident memory %.1f MB (%s); seed %llu\n",
                    events_, options_.seconds, sessions_, resizes_, hugeSizes_, stops_, probes_, peakKb_ / 1024.0,
                    limit.c_str(), static_cast<unsigned long long>(options_.seed));
    }

    void report(const std::string &why) {
        std::printf("fuzz_terminal: FAILED: %s\nseed %llu; the last events:\n", why.c_str(),
                    static_cast<unsigned long long>(options_.seed));
        for (const std::string &event : recent_) std::printf("  %s\n", event.c_str());
        if (session_) {
            std::printf("the program's last bytes:\n%s\n", visible(session_->tail()).c_str());
            std::ifstream status("/proc/" + std::to_string(session_->pid()) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("State", 0) == 0 || line.rfind("Sig", 0) == 0 || line.rfind("PPid", 0) == 0)
                    std::printf("  %s\n", line.c_str());
            std::ifstream stat("/proc/" + std::to_string(session_->pid()) + "/stat");
            std::string line;
            std::getline(stat, line);
            std::printf("  stat: %s\n", line.c_str());
        }
        summary();
    }

    Options options_;
    std::mt19937_64 random_;
    std::optional<Session> session_;
    Size current_;
    std::deque<std::string> recent_;
    long events_ = 0, peakKb_ = 0;
    int sessions_ = 0, resizes_ = 0, hugeSizes_ = 0, stops_ = 0, probes_ = 0;
};

}  // namespace

int main(int argc, char **argv) {
    Options options;
    options.seed = std::random_device{}();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--seconds")
            options.seconds = std::strtod(argv[i + 1], nullptr);
        else if (name == "--seed")
            options.seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (name == "--rss-limit-mb")
            options.rssLimitMb = std::strtol(argv[i + 1], nullptr, 10);
        else if (name == "--program")
            options.program = argv[i + 1];
        else {
            std::fprintf(stderr, "fuzz_terminal: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Driver(options).run();
}
