// A presentation that shows nothing: for tests, and for driving the program
// without a display.  Every font has the metrics of the Windows 3.1 system
// font (gdi/system_font.h); what the "user" does is a list of actions, each
// run when the message loop has nothing else to do.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "user/presentation.h"

namespace platform {

class HeadlessPresentation : public Presentation {
public:
    FontMetrics metrics(const FontSpec &font) override;
    int textWidth(const FontSpec &font, std::string_view text) override;
    void windowChanged(HWND window, WindowChange change) override;
    bool waitForInput() override;
    void showNotice(std::string_view text) override { notices_.emplace_back(text); }

    // Runs `action` the next time the loop waits for input; actions run in
    // the order given, one per wait.  With none left, input has ended.
    void whenIdle(std::function<void()> action);
    std::size_t pendingActions() const { return actions_.size(); }

    // How often each kind of change was reported.
    std::size_t changes(WindowChange change) const { return counts_[static_cast<std::size_t>(change)]; }

    // Every notice shown, in order.
    const std::vector<std::string> &notices() const { return notices_; }

private:
    std::deque<std::function<void()>> actions_;
    std::vector<std::string> notices_;
    std::array<std::size_t, static_cast<std::size_t>(WindowChange::ModalEnd) + 1> counts_{};
};

}  // namespace platform
