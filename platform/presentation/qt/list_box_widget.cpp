#include "presentation/qt/list_box_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

#include "controls/listbox.h"
#include "controls/listbox_columns.h"
#include "presentation/qt/fonts.h"
#include "presentation/qt/painting.h"
#include "presentation/qt/text.h"
#include "user/base_units.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

namespace {

// Text starts this far in from the left edge, as on the platform.
constexpr int textMargin = 2;

// After a column's text cut short: an ellipsis.
constexpr QChar cutMark(0x2026);

// A wheel's notch, in eighths of a degree.
constexpr int notch = 120;

// AsNeeded shows a bar only while its range is not empty. A bar that is always off still gets its
// range and value from syncScrollBars.
Qt::ScrollBarPolicy policy(DWORD style, DWORD scrollStyle) {
    return (style & scrollStyle) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
}

// What a scroll bar action asks of the list.
std::optional<WORD> scrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return std::nullopt;
    }
}

QRect qtRect(const PixelRect &r) { return QRect(r.x, r.y, r.width, r.height); }

}  // namespace

ListBoxWidget::ListBoxWidget(HWND hwnd, QWidget *parent) : QAbstractScrollArea(parent), WindowView(hwnd) {
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    if (const Window *w = platformWindow(hwnd)) {
        setFont(qtFont(w->font));
        setFrameStyle((w->style & WS_BORDER) ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
        setLineWidth(1);
        setVerticalScrollBarPolicy(policy(w->style, WS_VSCROLL));
        setHorizontalScrollBarPolicy(policy(w->style, WS_HSCROLL));
    }
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { barAction(WM_VSCROLL, verticalScrollBar(), action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { barAction(WM_HSCROLL, horizontalScrollBar(), action); });
    syncScrollBars();
}

void ListBoxWidget::refresh() {
    syncScrollBars();
    viewport()->update();
}

void ListBoxWidget::place() {
    WindowView::place();
    syncScrollBars();
}

QString ListBoxWidget::rowText(int index) const {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    return list ? shownItemText(*list, index) : QString();
}

int ListBoxWidget::wholeRows() const {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    return list ? list->visibleRows() : 1;
}

int ListBoxWidget::caretRow() const {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    return list && list->count() > 0 ? list->caret() : -1;
}

QRect ListBoxWidget::rowRect(int index) const {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    return list ? qtRect(list->itemRect(index)) : QRect();
}

void ListBoxWidget::syncScrollBars() {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    if (!list) return;
    // The list's position is the one truth; the bars only show it.
    // (Blocking the bars' signals would also keep the area from showing or
    // hiding them as their ranges change.)
    syncing_ = true;
    const int rows = list->visibleRows();
    verticalScrollBar()->setRange(0, std::max(0, list->count() - rows));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setValue(list->topIndex());

    horizontalScrollBar()->setRange(0, list->maxHorizontalOffset());
    horizontalScrollBar()->setPageStep(std::max(1, list->viewWidth()));
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
    horizontalScrollBar()->setValue(list->horizontalOffset());
    syncing_ = false;
    reportViewSize();
}

// The list pages, scrolls its caret into view, scrolls across and fits its
// whole rows by the part that shows rows, inside the frame and the scroll
// bars.  That part is known once Qt has laid the area out at the window's
// size; the bars come and go a moment after their ranges change, so the
// viewport's own resizes are told too.
void ListBoxWidget::reportViewSize() {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    const Window *w = platformWindow(hwnd());
    if (!list || w == nullptr || testAttribute(Qt::WA_PendingResizeEvent) || height() != w->rect.height) return;
    if (list->viewHeight() != viewport()->height() || list->viewWidth() != viewport()->width())
        PostMessage(hwnd(), WM_SIZE, 0, MAKELPARAM(viewport()->width(), viewport()->height()));
}

bool ListBoxWidget::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::Resize) reportViewSize();
    return QAbstractScrollArea::viewportEvent(event);
}

// A click on a bar's arrow or track, or a drag of its thumb: the bar goes
// back to the list's position, and the list is asked to move.
void ListBoxWidget::barAction(UINT message, QScrollBar *bar, int action) {
    if (syncing_) return;
    const int position = bar->sliderPosition();
    bar->setSliderPosition(bar->value());
    const std::optional<WORD> code = scrollCode(action);
    if (!code || !userCanReach(hwnd())) return;
    PostMessage(hwnd(), message, *code, MAKELPARAM(std::clamp(position, 0, 0xFFFF), 0));
}

void ListBoxWidget::postLines(UINT message, WORD up, WORD down, int lines) {
    for (int i = 0; i < std::abs(lines); ++i) PostMessage(hwnd(), message, lines > 0 ? up : down, 0);
}

// The wheel scrolls by the desktop's lines a notch, down and across.
void ListBoxWidget::wheelEvent(QWheelEvent *event) {
    event->accept();
    if (!userCanReach(hwnd())) return;
    wheelPending_ += event->angleDelta();
    const int lines = QApplication::wheelScrollLines();
    const int down = wheelPending_.y() / notch, across = wheelPending_.x() / notch;
    wheelPending_ -= QPoint(across * notch, down * notch);
    postLines(WM_VSCROLL, SB_LINEUP, SB_LINEDOWN, down * lines);
    postLines(WM_HSCROLL, SB_LINELEFT, SB_LINERIGHT, across * lines);
}

void ListBoxWidget::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    syncScrollBars();
}

// Painting reads the top index and the horizontal bar afresh, so the scroll distances are not
// needed.
void ListBoxWidget::scrollContentsBy(int, int) { viewport()->update(); }

std::vector<ListBoxWidget::Column> ListBoxWidget::rowColumns(int index) const {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    std::vector<Column> columns;
    if (!list || !list->contains(index)) return columns;
    const QFontMetrics metrics = fontMetrics();
    const ShownOptions options = itemShownOptions(*list);
    const QString mark(cutMark);
    // A column keeps a blank's width clear before the next.
    const ColumnMeasure measure{
        [&](std::string_view piece) { return metrics.horizontalAdvance(shownQtText(piece, options)); },
        std::max(1, metrics.horizontalAdvance(QLatin1Char(' '))), metrics.horizontalAdvance(mark)};
    for (const ItemColumn &column : itemColumns(list->text(index), *list, dialogBaseUnits(hwnd()).x, measure))
        columns.push_back(
            Column{textMargin + column.x, shownQtText(column.text, options) + (column.cut ? mark : QString())});
    return columns;
}

void ListBoxWidget::drawRow(QPainter &painter, int index, int y, int rowHeight, int offset) const {
    const QFontMetrics metrics = fontMetrics();
    const int baseline = y + (rowHeight - metrics.height()) / 2 + metrics.ascent();
    for (const Column &column : rowColumns(index)) painter.drawText(QPoint(column.x - offset, baseline), column.text);
}

void ListBoxWidget::paintEvent(QPaintEvent *) {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    if (!list) return;
    QPainter painter(viewport());
    QStyleOption option;
    initPlatformStyle(option, this, hwnd());
    const int rowHeight = list->itemHeight();
    const int offset = list->horizontalOffset();
    const bool focused = list->focused();
    const int caret = list->caret();
    // Lines in Text on Base; the selected one in HighlightedText on
    // Highlight, made readable where the palette's pair is not.  The focus
    // frame is in the text of the line it marks.
    const QColor text = option.palette.color(QPalette::Text);
    const Selection selection = readableSelection(option.palette);

    for (int row = 0; row * rowHeight < viewport()->height(); ++row) {
        const int index = list->topIndex() + row;
        if (!list->contains(index)) break;
        const QRect rect = qtRect(list->itemRect(index));
        const bool selected = index == list->selection();
        if (selected) painter.fillRect(rect, selection.bar);
        painter.setPen(selected ? selection.text : text);
        drawRow(painter, index, rect.y(), rowHeight, offset);
        if (focused && index == caret) drawFocusFrame(painter, rect, selected ? selection.text : text);
    }
    // An empty list with the focus marks its first row.
    if (focused && list->count() == 0) drawFocusFrame(painter, qtRect(list->itemRect(caret)), text);
}

void ListBoxWidget::mousePressEvent(QMouseEvent *event) {
    // In viewport coordinates, which are the list's.
    if (event->button() != Qt::LeftButton || !userCanReach(hwnd())) return;
    const QPoint at = event->position().toPoint();
    input::postClickAt(hwnd(), at.x(), at.y());
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so it is
// posted once.
void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !userCanReach(hwnd())) return;
    const QPoint at = event->position().toPoint();
    input::postDoubleClickAt(hwnd(), at.x(), at.y());
}

}  // namespace platform::qt
