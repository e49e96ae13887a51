// A LISTBOX control.  Rows come from the list's state: its items, its
// selection, its top index and its tab stops.  Scrolling up and down moves
// the list's top index (LB_SETTOPINDEX); sideways it moves across the
// list's horizontal extent, which only the view needs to remember.
#pragma once

#include <QAbstractScrollArea>

#include <vector>

#include "presentation/qt/window_view.h"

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
    // How many rows the viewport shows whole.
    int wholeRows() const;
    // The row the focus frame marks while the list has the focus: the
    // selected one, or the top one; -1 when the list is empty.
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

private:
    void syncScrollBars();
    void reportRowsHeight();
    void userScrolled(int topIndex);
    void drawRow(QPainter &painter, int index, int y, int rowHeight) const;

    bool syncing_ = false;  // the bars are being set from the list's state
};

}  // namespace platform::qt
