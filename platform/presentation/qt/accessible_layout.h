// What a window's layout says to assistive technology beyond each control:
// which controls a group box holds, what labels a list, which statics head
// its columns.  Win16 keeps group boxes and statics as siblings of the
// controls they frame and label; these rules read the relation from where
// each lies, as a sighted user does, and so hold for any dialog.
#pragma once

#include <windows.h>

#include <vector>

namespace platform::qt {

// The group box that `hwnd` lies in: the smallest sibling group box whose
// rectangle holds all of its own; 0 for none.  A group box may lie in
// another.
HWND enclosingGroup(HWND hwnd);

// The windows that lie directly in `group`, a child of `parent` (with
// `group` 0, those of `parent` that lie in no group box), in creation
// order, which is the tab order; a group box stands where the first of its
// members, or itself, stands.
std::vector<HWND> groupMembers(HWND parent, HWND group);

// What labels a list on screen: the titled group box around it when the
// list is that group's only one, else the static text just above it
// (inside the same group box, if any) that spans part of its width; 0 for
// none.
HWND listCaption(HWND list);

// The statics that head the columns of a list that breaks its lines at
// tabs: two or more on one line just above it (inside the same group box,
// if any), each over part of its width, left to right.  Empty for a list
// without them.
std::vector<HWND> columnHeadings(HWND list);

}  // namespace platform::qt
