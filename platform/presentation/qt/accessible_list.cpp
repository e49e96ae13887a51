/*
 * Presents a list box as a table, making cells on demand and turning changes in the list into
 * accessibility events. Sizes, texts and rectangles are read from the live list at each call; what
 * is kept is the ids of the cells made and the values last announced. Cells hold just their place
 * and come back here for text, rectangle, heading and selection. catchUp compares the list with
 * the announced values, and drops outdated cells before it sends events, so that these go to
 * current ones. Selecting posts input to the window, so its effect is seen in a later catchUp.
 */
#include "presentation/qt/accessible_list.h"

#include "controls/listbox.h"
#include "presentation/qt/accessible_layout.h"
#include "presentation/qt/accessible_list_cell.h"
#include "presentation/qt/accessible_names.h"
#include "presentation/qt/list_box_widget.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

AccessibleList::AccessibleList(ListBoxWidget *list) : AccessibleControl(list, list->hwnd(), QAccessible::Table) {}

// The cells live in the framework's cache, not in this object, so they would outlast the table if
// they were not deleted by id here.
AccessibleList::~AccessibleList() { forgetCells(); }

ListBoxWidget *AccessibleList::list() const { return static_cast<ListBoxWidget *>(widget()); }

// The name is read from the caption's own interface, found through the parent widget, so the list
// is called what the caption itself is called.
QString AccessibleList::name() const {
    const HWND caption = listCaption(hwnd());
    QAccessibleInterface *shown = caption != 0 ? interfaceOfChild(widget()->parentWidget(), caption) : nullptr;
    return shown != nullptr ? shown->text(QAccessible::Name) : QString();
}

std::vector<HWND> AccessibleList::headings() const { return isValid() ? columnHeadings(hwnd()) : std::vector<HWND>{}; }

// Never 0, so child() can divide by it. Since columnHeadings returns either nothing or at least
// two, a count of 1 means a list without headings, which cellText and cellRect rely on.
int AccessibleList::columnCount() const {
    const std::size_t headed = headings().size();
    return headed > 0 ? static_cast<int>(headed) : 1;
}

int AccessibleList::rowCount() const {
    const std::optional<ListBoxView> shown = isValid() ? ListBoxView::of(hwnd()) : std::nullopt;
    return shown ? shown->count() : 0;
}

int AccessibleList::childCount() const { return rowCount() * columnCount(); }

// Cells are numbered row by row: with 3 columns, index 7 is row 2, column 1, and indexOfChild
// turns that back into 2 * 3 + 1. An index past the end gives a row that cell() refuses.
QAccessibleInterface *AccessibleList::child(int index) const {
    const int columns = columnCount();
    return index >= 0 ? cell(index / columns, index % columns) : nullptr;
}

QAccessibleInterface *AccessibleList::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    // The id is looked up again because the framework may no longer have an interface for it; in
    // that case a new cell takes over the entry.
    const auto found = cells_.find({row, column});
    if (found != cells_.end())
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(found->second)) return known;
    auto *made = new AccessibleListCell(list(), row, column);
    cells_[{row, column}] = QAccessible::registerAccessibleInterface(made);  // the framework's cache owns it
    return made;
}

int AccessibleList::indexOfChild(const QAccessibleInterface *child) const {
    const auto *cell = dynamic_cast<const AccessibleListCell *>(child);
    // A cell of another list, one whose row has gone or one in a column that no longer exists has
    // no index here.
    if (cell == nullptr || !cell->belongsTo(list()) || !cell->isValid() || cell->columnIndex() >= columnCount()) return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
}

QString AccessibleList::cellText(int row, int column) const {
    const QString shown = list()->rowText(row);
    if (columnCount() == 1) return withColumnGaps(shown);
    // The blanks that pad a field to its column are not read; the last
    // column takes any pieces past it, as they are drawn after it.
    const QStringList pieces = shown.split(u'\t');
    // With three columns, the row "a" leaves columns 1 and 2 empty, while a row of four pieces a,
    // b, c, d gives column 2 both c and d.
    if (column >= pieces.size()) return {};
    if (column < columnCount() - 1) return pieces[column].trimmed();
    return withColumnGaps(pieces.mid(column).join(u'\t')).trimmed();
}

QRect AccessibleList::cellRect(int row, int column) const {
    const QRect line = list()->rowRect(row);
    if (columnCount() == 1) return line;
    const std::vector<ListBoxWidget::Column> pieces = list()->rowColumns(row);
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd());
    const int offset = shown ? shown->horizontalOffset() : 0;
    // A column runs from its own piece to the next one, moved left by the horizontal scroll. A
    // missing piece starts at the line's right end; the 1 is added because QRect::right() is the
    // last pixel inside. For a line from 0 to 200, pieces at 0 and 80 and an offset of 10, three
    // columns start at -10, 70 and 200, and the last is 0 wide.
    const auto startOf = [&](int c) {
        return c < static_cast<int>(pieces.size()) ? pieces[c].x - offset : line.right() + 1;
    };
    const int left = startOf(column);
    const int right = column + 1 < columnCount() ? startOf(column + 1) : line.right() + 1;
    // A piece that starts beyond the line's right end would give a negative width, hence the floor
    // of 0.
    return QRect(left, line.top(), std::max(0, right - left), line.height());
}

QAccessibleInterface *AccessibleList::heading(int column) const {
    const std::vector<HWND> all = headings();
    if (column < 0 || column >= static_cast<int>(all.size())) return nullptr;
    return interfaceOfChild(widget()->parentWidget(), all[column]);
}

QString AccessibleList::columnDescription(int column) const {
    QAccessibleInterface *shown = heading(column);
    return shown != nullptr ? shown->text(QAccessible::Name) : QString();
}

QAccessibleInterface *AccessibleList::childAt(int x, int y) const {
    const std::optional<ListBoxView> shown = isValid() ? ListBoxView::of(hwnd()) : std::nullopt;
    if (!shown) return nullptr;
    const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!list()->viewport()->rect().contains(at)) return nullptr;
    // If the row is outside the table, every cell() below is null, the final one included. A point
    // in the row that no cell's rectangle holds goes to the row's first cell.
    const int row = shown->itemAt(at.x(), at.y());
    for (int column = 0; column < columnCount(); ++column)
        if (QAccessibleInterface *found = cell(row, column); found != nullptr && found->rect().contains(x, y))
            return found;
    return cell(row, 0);
}

QAccessibleInterface *AccessibleList::focusChild() const {
    // The first column stands for the whole row, in agreement with the cell's own focused state
    // and with the Focus event from catchUp.
    return isValid() && hasPlatformFocus(hwnd()) ? cell(list()->caretRow(), 0) : nullptr;
}

QAccessible::State AccessibleList::state() const {
    QAccessible::State state = AccessibleControl::state();
    if (!state.invalid) state.focusable = true;
    return state;
}

void *AccessibleList::interface_cast(QAccessible::InterfaceType type) {
    // The cast has to be made before the pointer becomes void: with several bases, the table
    // interface has an address of its own within the object.
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface *>(this);
    return AccessibleControl::interface_cast(type);
}

void AccessibleList::select(int row) {
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd());
    if (!shown || !shown->contains(row) || !userCanReach(hwnd())) return;
    // Scrolled just far enough to show the row, as the user would before clicking it.
    const int top = shown->topIndexShowing(row);
    if (top != shown->topIndex()) PostMessage(hwnd(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    // The scroll has only been posted, so the list may still have its old top. The rectangle is
    // therefore asked for with the new top, which is where the row will be when the click arrives.
    const PixelRect line = shown->itemRect(row, top);
    // One pixel in from the left and halfway down, so a line at y 40 and 16 high is clicked at y
    // 48.
    input::postClickAt(hwnd(), line.x + 1, line.y + line.height / 2);
}

QList<int> AccessibleList::selectedRows() const {
    const std::optional<ListBoxView> shown = isValid() ? ListBoxView::of(hwnd()) : std::nullopt;
    // With nothing selected, the selection is not a row of the list and the result is empty;
    // otherwise it holds exactly one row.
    if (!shown || !shown->contains(shown->selection())) return {};
    return {shown->selection()};
}

QList<QAccessibleInterface *> AccessibleList::selectedCells() const {
    QList<QAccessibleInterface *> cells;
    for (int row : selectedRows())
        for (int column = 0; column < columnCount(); ++column) cells.append(cell(row, column));
    return cells;
}

bool AccessibleList::selectRow(int row) {
    if (row < 0 || row >= rowCount() || !userCanReach(hwnd())) return false;
    select(row);
    // True says that the request passed the checks above, not that the selection has already
    // moved.
    return true;
}

// Qt calls this while it delivers the reset sent by catchUp, so the cells are dropped at that
// point.
void AccessibleList::modelChange(QAccessibleTableModelChangeEvent *) { forgetCells(); }

void AccessibleList::forgetCells() {
    // This deletes the cell objects, so pointers got from cell() earlier must not be used
    // afterwards.
    for (const auto &[place, id] : cells_) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

void AccessibleList::announceRow(int row, QAccessible::Event type) {
    // One event goes to each cell of the row, and cells not yet made are made for it. A row
    // outside the table sends nothing.
    for (int column = 0; column < columnCount(); ++column)
        if (QAccessibleInterface *shown = cell(row, column)) {
            QAccessibleEvent event(shown, type);
            QAccessible::updateAccessibility(&event);
        }
}

// The announced values are updated even when `tell` is false, so a later call reports just what
// has changed since then.
void AccessibleList::catchUp(bool tell) {
    AccessibleControl::catchUp(tell);
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd());
    if (!shown || !isValid()) return;

    // Other lines at the same places: new cells, so that no client keeps
    // the text a cell had, and the focus told again on the new one.
    if (shown->revision() != announcedRevision_) {
        announcedRevision_ = shown->revision();
        forgetCells();
        announcedFocus_ = -1;
    }
    const int count = shown->count();
    // The reset goes out before the selection and focus events because it discards the cells; sent
    // later, it would delete those just announced.
    if (count != announcedCount_) {
        announcedCount_ = count;
        if (tell) {
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        }
    }

    const int selection = shown->contains(shown->selection()) ? shown->selection() : -1;
    if (selection != announcedSelection_) {
        const int old = announcedSelection_;
        announcedSelection_ = selection;
        // The old row may have gone: if row 7 was selected and 5 rows remain, no removal is sent.
        // Moving from row 2 to row 4 sends the removal on 2 first, then the selection on 4.
        if (tell && old >= 0 && old < count) announceRow(old, QAccessible::SelectionRemove);
        if (tell && selection >= 0) announceRow(selection, QAccessible::Selection);
    }

    // Losing the focus records -1, so when it comes back the caret row differs from the record and
    // is announced again, even if it is the same row.
    const int focus = hasPlatformFocus(hwnd()) ? list()->caretRow() : -1;
    if (focus != announcedFocus_) {
        announcedFocus_ = focus;
        if (tell && focus >= 0)
            if (QAccessibleInterface *first = cell(focus, 0)) {
                QAccessibleEvent event(first, QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
            }
    }
}

}  // namespace platform::qt
