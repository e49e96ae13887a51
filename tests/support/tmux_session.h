// A detached tmux session of a given size on a tmux server of the test's
// own, whose socket lives in a folder of its own that goes with the
// session: for running the real program in a terminal and reading its
// screen.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct TmuxOptions {
    // What the session runs: a shell by default, with "$ " as its prompt.
    std::string command = "sh";
    // NAME=value entries added to the environment (the test's own, without
    // what would send the program to a display, in a UTF-8 locale).
    std::vector<std::string> environment;
};

class TmuxSession {
public:
    TmuxSession(int cols, int rows, TmuxOptions options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession &) = delete;
    TmuxSession &operator=(const TmuxSession &) = delete;

    // The shell's prompt showed, or the command's session was made.
    bool started() const { return started_; }

    // Types keys as tmux names them ("Enter", "M-l", "F10", "C-q") or text.
    void keys(const std::vector<std::string> &names);
    // Types text as it is, each character a key.
    void literal(const std::string &text);
    // Sends these bytes to the program as the terminal would (mouse reports).
    void bytes(const std::string &raw);
    // Pastes `text` into the pane at once, as a terminal's paste does.
    void paste(const std::string &text);
    void resize(int cols, int rows);

    std::string screen() const;            // the visible lines
    std::string colouredScreen() const;    // with the escape sequences of colours and attributes
    std::string format(const std::string &format) const;  // tmux's #{...} of the pane
    std::string paneTty() const { return format("#{pane_tty}"); }
    // The pane's modes that a program turns on and must give back, as
    // "alternate cursor keypad keypad-cursor mouse..."; a shell at its
    // prompt has shellModes.
    std::string modes() const;
    static constexpr const char *shellModes = "alternate=0 cursor=1 keypad=0 cursorkeys=0 mouse=0 buttons=0 motion=0";
    // Whether the pane's terminal reads lines and echoes them, as a shell
    // leaves it, rather than raw.
    bool cooked() const;

    // Polls the screen until `ready` holds, for up to `timeout`; false if it never did.
    bool waitFor(const std::function<bool(const std::string &)> &ready,
                 std::chrono::seconds timeout = std::chrono::seconds(60)) const;
    bool waitForText(const std::string &text, std::chrono::seconds timeout = std::chrono::seconds(60)) const;

    const std::filesystem::path &socket() const { return socket_; }

private:
    std::string tmux(std::vector<std::string> arguments) const;

    std::filesystem::path folder_;
    std::filesystem::path socket_;
    std::vector<std::string> environment_;
    bool started_ = false;
};

// The first line of `screen` holding `text`, or -1.
int rowWith(const std::string &screen, const std::string &text);
std::string lineOf(const std::string &screen, int row);

}  // namespace testing_support
