// A shell in a detached tmux session of a given size, on a tmux server of
// the test's own (a private socket), for running the real program in a
// terminal and reading its screen.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace terminal_test {

class TmuxSession {
public:
    TmuxSession(int cols, int rows);
    ~TmuxSession();
    TmuxSession(const TmuxSession &) = delete;
    TmuxSession &operator=(const TmuxSession &) = delete;

    bool started() const { return started_; }

    // Types keys as tmux names them ("Enter", "M-l", "F10", "C-q") or text.
    void keys(const std::vector<std::string> &names);
    // Types text as it is, each character a key.
    void literal(const std::string &text);
    // Sends these bytes to the program as the terminal would (mouse reports).
    void bytes(const std::string &raw);
    void resize(int cols, int rows);

    std::string screen() const;            // the visible lines
    std::string colouredScreen() const;    // with the escape sequences of colours and attributes
    std::string format(const std::string &format) const;  // tmux's #{...} of the pane

    // Polls the screen until `ready` holds, for up to `timeout`; false if it never did.
    bool waitFor(const std::function<bool(const std::string &)> &ready,
                 std::chrono::seconds timeout = std::chrono::seconds(60)) const;
    bool waitForText(const std::string &text, std::chrono::seconds timeout = std::chrono::seconds(60)) const;

private:
    std::string tmux(std::vector<std::string> arguments) const;

    std::string socket_;
    bool started_ = false;
};

// The first line of `screen` holding `text`, or -1.
int rowWith(const std::string &screen, const std::string &text);
std::string lineOf(const std::string &screen, int row);

}  // namespace terminal_test
