#include "presentation/headless.h"

namespace platform {

FontMetrics HeadlessPresentation::metrics(const FontSpec &) {
    FontMetrics m;
    m.height = characterHeight;
    m.ascent = 13;
    m.descent = 3;
    m.averageWidth = characterWidth;
    m.maxWidth = characterWidth;
    return m;
}

int HeadlessPresentation::textWidth(const FontSpec &, std::string_view text) {
    // One cell per character: count the bytes that start a UTF-8 sequence.
    int characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    return characters * characterWidth;
}

void HeadlessPresentation::windowChanged(HWND, WindowChange change) {
    ++counts_[static_cast<std::size_t>(change)];
}

bool HeadlessPresentation::waitForInput() {
    if (actions_.empty()) return false;
    std::function<void()> action = std::move(actions_.front());
    actions_.pop_front();
    action();
    return true;
}

void HeadlessPresentation::whenIdle(std::function<void()> action) { actions_.push_back(std::move(action)); }

}  // namespace platform
