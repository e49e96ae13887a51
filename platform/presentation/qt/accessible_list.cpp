#include "presentation/qt/accessible_list.h"

#include <algorithm>
#include <limits>

#include "controls/control_kind.h"
#include "controls/listbox.h"
#include "presentation/qt/accessible_list_item.h"
#include "presentation/qt/list_box_widget.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

namespace {

bool encloses(const PixelRect &outer, const PixelRect &inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool overlapsAcross(const PixelRect &a, const PixelRect &b) { return a.x < b.x + b.width && b.x < a.x + a.width; }

// The sibling that labels a list on screen: the group box around it when
// the list is that group's only one, else the static text just above it
// (inside the same group box, if any) that spans part of its width.
HWND labelOf(HWND list) {
    const Window *w = platformWindow(list);
    const Window *parent = w != nullptr ? platformWindow(w->parent) : nullptr;
    if (parent == nullptr) return 0;
    const Window *group = nullptr;
    for (HWND sibling : parent->children) {
        const Window *s = platformWindow(sibling);
        if (s != nullptr && controlKind(sibling) == ControlKind::GroupBox && encloses(s->rect, w->rect) &&
            (group == nullptr || s->rect.width * s->rect.height < group->rect.width * group->rect.height))
            group = s;
    }
    if (group != nullptr && !group->text.empty()) {
        const auto lists = std::count_if(parent->children.begin(), parent->children.end(), [&](HWND sibling) {
            const Window *s = platformWindow(sibling);
            return s != nullptr && controlKind(sibling) == ControlKind::ListBox && encloses(group->rect, s->rect);
        });
        if (lists == 1) return group->handle;
    }
    HWND label = 0;
    int nearest = std::numeric_limits<int>::max();
    for (HWND sibling : parent->children) {
        const Window *s = platformWindow(sibling);
        if (s == nullptr || controlKind(sibling) != ControlKind::StaticText || s->text.empty()) continue;
        const int gap = w->rect.y - (s->rect.y + s->rect.height);
        if (gap < 0 || gap >= nearest || !overlapsAcross(s->rect, w->rect)) continue;
        if (group != nullptr && !encloses(group->rect, s->rect)) continue;
        nearest = gap;
        label = sibling;
    }
    return label;
}

}  // namespace

AccessibleList::AccessibleList(ListBoxWidget *list) : AccessibleControl(list, list->hwnd(), QAccessible::List) {}

AccessibleList::~AccessibleList() {
    for (const auto &[index, id] : items_) QAccessible::deleteAccessibleInterface(id);
}

ListBoxWidget *AccessibleList::list() const { return static_cast<ListBoxWidget *>(widget()); }

QString AccessibleList::name() const {
    const HWND label = labelOf(hwnd());
    QAccessibleInterface *shown = label != 0 ? interfaceOfChild(widget()->parentWidget(), label) : nullptr;
    return shown != nullptr ? shown->text(QAccessible::Name) : QString();
}

int AccessibleList::childCount() const {
    const std::optional<ListBoxView> list = ListBoxView::of(hwnd());
    return list ? list->count() : 0;
}

QAccessibleInterface *AccessibleList::item(int index) const {
    if (!isValid() || index < 0 || index >= childCount()) return nullptr;
    const auto found = items_.find(index);
    if (found != items_.end())
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(found->second)) return known;
    auto *made = new AccessibleListItem(list(), index);
    items_[index] = QAccessible::registerAccessibleInterface(made);  // the framework's cache owns it
    return made;
}

int AccessibleList::indexOfChild(const QAccessibleInterface *child) const {
    const auto *item = dynamic_cast<const AccessibleListItem *>(child);
    return item != nullptr && item->belongsTo(list()) && item->isValid() ? item->index() : -1;
}

QAccessibleInterface *AccessibleList::childAt(int x, int y) const {
    const std::optional<ListBoxView> shown = isValid() ? ListBoxView::of(hwnd()) : std::nullopt;
    if (!shown) return nullptr;
    const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!list()->viewport()->rect().contains(at)) return nullptr;
    return item(shown->itemAt(at.x(), at.y()));
}

QAccessibleInterface *AccessibleList::focusChild() const {
    return isValid() && hasPlatformFocus(hwnd()) ? item(list()->caretRow()) : nullptr;
}

QAccessible::State AccessibleList::state() const {
    QAccessible::State state = AccessibleControl::state();
    if (!state.invalid) state.focusable = true;
    return state;
}

void *AccessibleList::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface *>(this);
    return AccessibleControl::interface_cast(type);
}

void AccessibleList::select(int index) {
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd());
    if (!shown || !shown->contains(index) || !userCanReach(hwnd())) return;
    // Scrolled just far enough to show the row, as the user would before clicking it.
    const int top = shown->topIndexShowing(index);
    if (top != shown->topIndex()) PostMessage(hwnd(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    const PixelRect row = shown->itemRect(index, top);
    input::postClickAt(hwnd(), row.x + 1, row.y + row.height / 2);
}

QAccessibleInterface *AccessibleList::cellAt(int row, int column) const { return column == 0 ? item(row) : nullptr; }

QList<int> AccessibleList::selectedRows() const {
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd());
    if (!shown || !shown->contains(shown->selection())) return {};
    return {shown->selection()};
}

QList<QAccessibleInterface *> AccessibleList::selectedCells() const {
    QList<QAccessibleInterface *> cells;
    for (int row : selectedRows()) cells.append(item(row));
    return cells;
}

bool AccessibleList::selectRow(int row) {
    if (row < 0 || row >= rowCount() || !userCanReach(hwnd())) return false;
    select(row);
    return true;
}

void AccessibleList::modelChange(QAccessibleTableModelChangeEvent *) { forgetItemsFrom(rowCount()); }

void AccessibleList::forgetItemsFrom(int count) {
    for (auto it = items_.lower_bound(count); it != items_.end(); it = items_.erase(it))
        QAccessible::deleteAccessibleInterface(it->second);
}

void AccessibleList::announceItem(int index, QAccessible::Event type) {
    QAccessibleInterface *shown = item(index);
    if (shown == nullptr) return;
    QAccessibleEvent event(shown, type);
    QAccessible::updateAccessibility(&event);
}

void AccessibleList::catchUp(bool tell) {
    AccessibleControl::catchUp(tell);
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd());
    if (!shown || !isValid()) return;

    const int count = shown->count();
    if (count != announcedCount_) {
        announcedCount_ = count;
        forgetItemsFrom(count);
        if (tell) {
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        }
    }

    const int selection = shown->contains(shown->selection()) ? shown->selection() : -1;
    if (selection != announcedSelection_) {
        const int old = announcedSelection_;
        announcedSelection_ = selection;
        if (tell && old >= 0 && old < count) announceItem(old, QAccessible::SelectionRemove);
        if (tell && selection >= 0) announceItem(selection, QAccessible::Selection);
    }

    const int focus = hasPlatformFocus(hwnd()) ? list()->caretRow() : -1;
    if (focus != announcedFocus_) {
        announcedFocus_ = focus;
        if (tell && focus >= 0) announceItem(focus, QAccessible::Focus);
    }
}

}  // namespace platform::qt
