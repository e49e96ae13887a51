/* The two helpers behind the snapshot and the pass. */
#pragma once

#include <windows.h>
#include <toolhelp.h>

/* Adds one module entry to a module list: its name, then its usage count as
 * the item's data. */
void AddModuleItem(HWND window, int listId, const MODULEENTRY FAR *entry);

/* Looks the module up in the system as it is now and adds its line to the
 * differences list; a module that has gone gives no line. */
void AddDifferenceLine(HWND window, int diffListId, LPCSTR moduleName);
