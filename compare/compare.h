/* Module snapshots and the difference pass, as the window procedure uses them. */
#pragma once

#include <windows.h>

/* Empties list `listId` of `window` and records the system's module list in
 * it: one item per module, its name as text and its usage count as data. */
void FillModuleList(HWND window, int listId);

/* Adds a line to the differences list for each module of the after list
 * that the options select: absent from the before list (byName) or with
 * another usage count there (byCount).  The caller empties the list first. */
void ListDifferences(HWND window, int diffListId, int beforeListId, int afterListId);
