// The headless presentation measuring as the terminal does (a cell of 8 by
// 16 to each character as drawn, escapes included) and telling each list
// box the rows and columns the terminal draws it with, as the terminal
// presentation does: the windows behave as they do in a terminal, drawn
// with drawScreen, without one.
#pragma once

#include <string_view>

#include "presentation/headless.h"
#include "presentation/terminal/draw.h"
#include "presentation/terminal/layout.h"

namespace testing_support {

class CellsPresentation final : public platform::HeadlessPresentation {
public:
    explicit CellsPresentation(bool unicode = true) : unicode_(unicode) {}
    // A terminal's character set stays while it runs: a list measures its
    // items again only when they change.
    void setUnicode(bool unicode) { unicode_ = unicode; }

    platform::FontMetrics metrics(const platform::FontSpec &) override { return platform::terminal::cellFontMetrics(); }
    int textWidth(const platform::FontSpec &, std::string_view text) override {
        return platform::terminal::cellTextWidth(text, unicode_);
    }
    void windowChanged(HWND window, platform::WindowChange change) override {
        HeadlessPresentation::windowChanged(window, change);
        platform::terminal::reportListView(window, change);
    }

private:
    bool unicode_;
};

}  // namespace testing_support
