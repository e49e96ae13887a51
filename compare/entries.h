/* The helpers behind the snapshot and the pass. */
#pragma once

#include <windows.h>
#include <toolhelp.h>

/* Bytes that `bytes` bytes of text take as a column, escaped, with the NUL. */
#define COLUMN_SIZE(bytes) (2 * (bytes) + 1)

/* Writes at most `maxBytes` bytes of `text` into `column` (COLUMN_SIZE of
 * them) as a column of a list with tab stops: each tab as "\t", each
 * backslash as "\\". */
void EscapeColumn(LPSTR column, LPCSTR text, int maxBytes);

/* Takes the escapes of EscapeColumn out of `column` again, in place. */
void UnescapeColumn(LPSTR column);

/* Adds one module entry to a module list: its name as a column, then its
 * usage count as the item's data. */
void AddModuleItem(HWND window, int listId, const MODULEENTRY FAR *entry);

/* Looks the module up in the system as it is now and adds its line to the
 * differences list; a module that has gone gives no line. */
void AddDifferenceLine(HWND window, int diffListId, LPCSTR moduleName);
