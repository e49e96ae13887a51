#include "presentation/qt/list_box_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

#include "controls/listbox.h"
#include "controls/listbox_columns.h"
#include "presentation/qt/fonts.h"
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

Qt::ScrollBarPolicy policy(DWORD style, DWORD scrollStyle) {
    return (style & scrollStyle) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
}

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
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { userScrolled(value); });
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
    const ListBoxState *state = listBoxState(hwnd());
    return state != nullptr ? shownItemText(*state, index) : QString();
}

int ListBoxWidget::wholeRows() const {
    const ListBoxState *state = listBoxState(hwnd());
    const int rowHeight = state != nullptr ? state->itemHeight : 1;
    return std::max(1, viewport()->height() / rowHeight);
}

int ListBoxWidget::caretRow() const {
    const ListBoxState *state = listBoxState(hwnd());
    if (state == nullptr || state->items.empty()) return -1;
    return state->items.contains(state->selection) ? state->selection : state->topIndex;
}

QRect ListBoxWidget::rowRect(int index) const {
    const ListBoxState *state = listBoxState(hwnd());
    if (state == nullptr) return {};
    return QRect(0, (index - state->topIndex) * state->itemHeight, viewport()->width(), state->itemHeight);
}

void ListBoxWidget::syncScrollBars() {
    const ListBoxState *state = listBoxState(hwnd());
    if (state == nullptr) return;
    // The platform's top index is the one truth; the bar only shows it.
    // (Blocking the bar's signals would also keep the area from showing or
    // hiding it as its range changes.)
    syncing_ = true;
    const int rows = wholeRows();
    verticalScrollBar()->setRange(0, std::max(0, state->items.size() - rows));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setValue(state->topIndex);

    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, state->horizontalExtent - width));
    horizontalScrollBar()->setPageStep(std::max(1, width));
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
    syncing_ = false;
    reportRowsHeight();
}

// The list pages, scrolls its selection into view and fits its whole rows by
// the part that shows rows, inside the frame and the scroll bars.  That part
// is known once Qt has laid the area out at the window's size; the bars come
// and go a moment after their ranges change, so the viewport's own resizes
// are told too.
void ListBoxWidget::reportRowsHeight() {
    const ListBoxState *state = listBoxState(hwnd());
    const Window *w = platformWindow(hwnd());
    if (state == nullptr || w == nullptr || testAttribute(Qt::WA_PendingResizeEvent) || height() != w->rect.height)
        return;
    if (state->viewHeight != viewport()->height())
        PostMessage(hwnd(), WM_SIZE, 0, MAKELPARAM(viewport()->width(), viewport()->height()));
}

bool ListBoxWidget::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::Resize) reportRowsHeight();
    return QAbstractScrollArea::viewportEvent(event);
}

void ListBoxWidget::userScrolled(int topIndex) {
    const ListBoxState *state = listBoxState(hwnd());
    if (syncing_ || state == nullptr || topIndex == state->topIndex || !userCanReach(hwnd())) return;
    PostMessage(hwnd(), LB_SETTOPINDEX, static_cast<WPARAM>(topIndex), 0);
}

void ListBoxWidget::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    syncScrollBars();
}

void ListBoxWidget::scrollContentsBy(int, int) { viewport()->update(); }

std::vector<ListBoxWidget::Column> ListBoxWidget::rowColumns(int index) const {
    const ListBoxState *state = listBoxState(hwnd());
    std::vector<Column> columns;
    if (state == nullptr || !state->items.contains(index)) return columns;
    const QFontMetrics metrics = fontMetrics();
    const ShownOptions options = itemShownOptions(*state);
    const QString mark(cutMark);
    // A column keeps a blank's width clear before the next.
    const ColumnMeasure measure{
        [&](std::string_view piece) { return metrics.horizontalAdvance(shownQtText(piece, options)); },
        std::max(1, metrics.horizontalAdvance(QLatin1Char(' '))), metrics.horizontalAdvance(mark)};
    for (const ItemColumn &column : itemColumns(state->items[index].text, *state, dialogBaseUnits(hwnd()).x, measure))
        columns.push_back(
            Column{textMargin + column.x, shownQtText(column.text, options) + (column.cut ? mark : QString())});
    return columns;
}

void ListBoxWidget::drawRow(QPainter &painter, int index, int y, int rowHeight) const {
    const QFontMetrics metrics = fontMetrics();
    const int offset = horizontalScrollBar()->value();
    const int baseline = y + (rowHeight - metrics.height()) / 2 + metrics.ascent();
    for (const Column &column : rowColumns(index)) painter.drawText(QPoint(column.x - offset, baseline), column.text);
}

void ListBoxWidget::paintEvent(QPaintEvent *) {
    const ListBoxState *state = listBoxState(hwnd());
    if (state == nullptr) return;
    QPainter painter(viewport());
    QStyleOption option;
    initPlatformStyle(option, this, hwnd());
    const int rowHeight = state->itemHeight;
    const int width = viewport()->width();
    const bool focused = hasPlatformFocus(hwnd());
    const int caret = caretRow();

    for (int row = 0; row * rowHeight < viewport()->height(); ++row) {
        const int index = state->topIndex + row;
        if (!state->items.contains(index)) break;
        const QRect rect = rowRect(index);
        const bool selected = index == state->selection;
        if (selected) painter.fillRect(rect, option.palette.brush(QPalette::Highlight));
        painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        drawRow(painter, index, rect.y(), rowHeight);
        if (focused && index == caret) {
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(option);
            frame.rect = rect;
            frame.backgroundColor = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
        }
    }
    if (focused && state->items.empty()) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(option);
        frame.rect = QRect(0, 0, width, rowHeight);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

void ListBoxWidget::mousePressEvent(QMouseEvent *event) {
    // In viewport coordinates: the list takes row = top index + y / item height.
    if (event->button() != Qt::LeftButton || !userCanReach(hwnd())) return;
    const QPoint at = event->position().toPoint();
    input::postClickAt(hwnd(), at.x(), at.y());
}

void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !userCanReach(hwnd())) return;
    const QPoint at = event->position().toPoint();
    input::postDoubleClickAt(hwnd(), at.x(), at.y());
}

}  // namespace platform::qt
