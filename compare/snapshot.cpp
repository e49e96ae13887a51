/* Module snapshots: the system's module list recorded into a list box. */
#include <windows.h>
#include <toolhelp.h>

#include "compare.h"
#include "entries.h"

void FillModuleList(HWND window, int listId)
{
    MODULEENTRY entry;

    entry.dwSize = sizeof(MODULEENTRY);
    SendDlgItemMessage(window, listId, LB_RESETCONTENT, 0, 0L);
    if (ModuleFirst(&entry)) {
        AddModuleItem(window, listId, &entry);
        while (ModuleNext(&entry))
            AddModuleItem(window, listId, &entry);
    }
}

void AddModuleItem(HWND window, int listId, const MODULEENTRY FAR *entry)
{
    char name[COLUMN_SIZE(MAX_MODULE_NAME)];
    LRESULT index;

    /* The module lists break their items at tabs too: a tab in the name
     * would make a column of its own. */
    EscapeColumn(name, entry->szModule, MAX_MODULE_NAME);
    /* The sorted list tells where the name went; its count goes to that very item. */
    index = SendDlgItemMessage(window, listId, LB_ADDSTRING, 0, (LPARAM)(LPCSTR)name);
    if (index >= 0)
        SendDlgItemMessage(window, listId, LB_SETITEMDATA, (WPARAM)index, (LPARAM)(DWORD)entry->wcUsage);
}
