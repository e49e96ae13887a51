/*
 * Replaces display and user with fixed metrics, change counters and a queue of actions. Text is
 * measured by counting characters, and each wait for input runs the oldest action.
 */
#include "presentation/headless.h"

#include "gdi/system_font.h"
#include "support/utf8.h"

namespace platform {

FontMetrics HeadlessPresentation::metrics(const FontSpec &) { return systemFontMetrics; }

int HeadlessPresentation::textWidth(const FontSpec &, std::string_view text) {
    // One average width per character, and per byte that is no UTF-8.
    int characters = 0;
    for (std::size_t at = 0; at < text.size(); at += utf8::decodeAt(text, at).length) ++characters;
    return characters * systemFontMetrics.averageWidth;
}

void HeadlessPresentation::windowChanged(HWND, WindowChange change) {
    ++counts_[static_cast<std::size_t>(change)];
}

bool HeadlessPresentation::waitForInput() {
    if (actions_.empty()) return false;
    // The action leaves the queue before it runs, so it may queue more or wait again itself
    // without being run twice.
    std::function<void()> action = std::move(actions_.front());
    actions_.pop_front();
    action();
    return true;
}

void HeadlessPresentation::whenIdle(std::function<void()> action) { actions_.push_back(std::move(action)); }

}  // namespace platform
