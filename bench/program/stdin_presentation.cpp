/*
 * Turns lines of standard input into clicks, table changes and answers about the main window's
 * lists. Each wait hands exactly one complete line to the command runner and keeps the rest
 * buffered for later waits. Unknown or incomplete commands are ignored without an answer.
 */
#include "program/stdin_presentation.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "globals.h"
#include "resource.h"
#include "support/module_tables.h"
#include "user/input.h"

namespace bench {

bool StdinPresentation::waitForInput() {
    for (;;) {
        // Looks in the buffer before reading, or a command that came along with an earlier one
        // would sit there while read() blocks.
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            run(line);
            return true;
        }
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // A last line without its newline is dropped here.
        if (got <= 0) return false;
        pending_.append(chunk, static_cast<std::size_t>(got));
    }
}

void StdinPresentation::run(const std::string &line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "ping") {
        std::printf("pong %ld %ld %ld\n", static_cast<long>(SendDlgItemMessage(hMainWnd, IDC_BEFORE, LB_GETCOUNT, 0, 0)),
                    static_cast<long>(SendDlgItemMessage(hMainWnd, IDC_AFTER, LB_GETCOUNT, 0, 0)),
                    static_cast<long>(SendDlgItemMessage(hMainWnd, IDC_DIFFS, LB_GETCOUNT, 0, 0)));
        // Standard output to a pipe is fully buffered, so the answer would otherwise stay here.
        std::fflush(stdout);
    } else if (command == "click") {
        int id = 0;
        if (words >> id) platform::input::postClick(GetDlgItem(hMainWnd, id));
    } else if (command == "table") {
        int count = 0;
        std::string prefix;
        if (table_ != nullptr && words >> count >> prefix) table_->set(moduleTable(count, prefix));
    }
}

}  // namespace bench
