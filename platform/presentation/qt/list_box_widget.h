// A LISTBOX control.  It paints what the list's ListBoxView reports (items,
// selection, caret, top index, horizontal offset, tab stops) and posts what
// the user does as the list's messages: clicks, scroll bar actions and the
// wheel as WM_VSCROLL and WM_HSCROLL.  The scroll bars only show the list's
// position; they move when the list has moved.
#pragma once

#include <windows.h>

#include <QAbstractScrollArea>

#include <vector>

#include "presentation/qt/window_view.h"

class QScrollBar;

namespace platform::qt {

class ListBoxWidget final : public QAbstractScrollArea, public WindowView {
public:
    ListBoxWidget(HWND hwnd, QWidget *parent);

    QWidget *widget() override { return this; }
    void refresh() override;
    void place() override;

    // The text of item `index` as drawn, tabs included; empty past the end.
    QString rowText(int index) const;
    // Its columns as drawn: each piece between tabs (cut short, with its
    // mark, where it would reach the next) and where it starts, in viewport
    // pixels before any sideways scrolling.
    struct Column {
        int x;
        QString text;
    };
    std::vector<Column> rowColumns(int index) const;
    // How many rows the list shows whole.
    int wholeRows() const;
    // The row the focus frame marks while the list has the focus (the
    // list's caret); -1 when the list is empty.
    int caretRow() const;
    // Where row `index` is drawn, in viewport pixels (outside the viewport
    // when it is scrolled out of view).
    QRect rowRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void syncScrollBars();
    void reportViewSize();
    void barAction(UINT message, QScrollBar *bar, int action);
    void postLines(UINT message, WORD up, WORD down, int lines);
    void drawRow(QPainter &painter, int index, int y, int rowHeight, int offset) const;

    bool syncing_ = false;  // the bars are being set from the list
    QPoint wheelPending_;   // eighths of a degree not yet a line
};

}  // namespace platform::qt
