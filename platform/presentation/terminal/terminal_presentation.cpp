#include "presentation/terminal/terminal_presentation.h"

#include <utility>

#include "presentation/terminal/layout.h"

namespace platform::terminal {

namespace {

// While keys wait to be read, the screen is still drawn this often, so a
// long paste shows its effects as it goes.
constexpr std::chrono::milliseconds redrawInterval{100};

}  // namespace

TerminalPresentation::TerminalPresentation(std::unique_ptr<TerminalScreen> screen) : screen_(std::move(screen)) {
    view_.unicode = screen_->unicode();
}

FontMetrics TerminalPresentation::metrics(const FontSpec &) { return cellFontMetrics(); }

int TerminalPresentation::textWidth(const FontSpec &, std::string_view text) {
    return cellTextWidth(text, view_.unicode);
}

void TerminalPresentation::windowChanged(HWND window, WindowChange change) {
    stale_ = true;
    // A list box pages, fits its whole rows and scrolls across by what is
    // drawn between its frame lines, not by its pixels.
    reportListView(window, change);
    if (change == WindowChange::Destroyed && view_.menu && view_.menu->window == window) view_.menu.reset();
}

void TerminalPresentation::showNotice(std::string_view) { stale_ = true; }

void TerminalPresentation::beep() { screen_->beep(); }

void TerminalPresentation::resized() {
    shown_.reset();
    screen_->resize();
    stale_ = repaintAll_ = true;
}

void TerminalPresentation::redraw(bool everyCell) {
    stale_ = true;
    if (everyCell) repaintAll_ = true;
}

void TerminalPresentation::render() {
    // The screen shown goes first: at the largest size a canvas is a third
    // of what the program holds.
    shown_.reset();
    Screen screen = drawScreen(screen_->cols(), screen_->rows(), view_);
    screen_->show(screen.canvas, repaintAll_);
    shown_.emplace(std::move(screen.canvas));
    shownAt_ = std::chrono::steady_clock::now();
    stale_ = repaintAll_ = false;
    if (shownObserver_ != nullptr) std::exchange(shownObserver_, nullptr)->shown();
}

void TerminalPresentation::answer(SignalPipe::Event event) {
    if (event == SignalPipe::Event::Stop) {
        ended_ = true;
        return;
    }
    // Each may change the size: the screen shown, stale now, goes before
    // ncurses takes the memory of another.
    shown_.reset();
    switch (event) {
    case SignalPipe::Event::Resized: screen_->resize(); break;
    case SignalPipe::Event::Stop: break;
    case SignalPipe::Event::Suspend: screen_->suspend(); break;
    case SignalPipe::Event::Continued: screen_->resume(); break;
    }
    stale_ = repaintAll_ = true;
}

std::optional<KeyPress> TerminalPresentation::nextKey() {
    return keys_.next([this] { return screen_->read(); });
}

bool TerminalPresentation::waitForInput() {
    bool inputAnnounced = false;
    while (!ended_) {
        // Signals before keys: a request to end does not wait behind a paste.
        while (std::optional<SignalPipe::Event> event = screen_->takeSignal()) answer(*event);
        if (ended_) break;
        // Keys that ncurses already holds come first: the descriptor would not announce them.
        if (std::optional<KeyPress> press = nextKey()) {
            if (stale_ && std::chrono::steady_clock::now() - shownAt_ >= redrawInterval) render();
            if (press->kind == KeyPress::Kind::Mouse) {
                if (std::optional<MouseEvent> mouse = screen_->mouse()) {
                    if (stale_) render();  // clicks go where the user sees things
                    input_.onMouse(*mouse, shown_ ? &*shown_ : nullptr);
                }
            } else {
                input_.onKey(*press);
            }
            return true;
        }
        if (inputAnnounced && screen_->inputGone()) break;
        if (stale_) render();
        switch (screen_->wait()) {
        case TerminalScreen::Wake::Input: inputAnnounced = true; break;
        case TerminalScreen::Wake::Signal: inputAnnounced = false; break;
        case TerminalScreen::Wake::Gone: ended_ = true; break;
        }
    }
    ended_ = true;
    return false;
}

}  // namespace platform::terminal
