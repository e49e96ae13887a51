/* The difference pass: each module of the after list, looked up in the before list. */
#include <windows.h>

#include <string.h>

#include "../shell/globals.h"
#include "compare.h"
#include "entries.h"

void ListDifferences(HWND window, int diffListId, int beforeListId, int afterListId)
{
    char name[286];
    short count;
    short found;
    short i;
    WORD afterUsage;
    WORD beforeUsage;

    memset(name, 0, sizeof name);
    afterUsage = 0;
    beforeUsage = 0;

    count = (short)SendDlgItemMessage(window, afterListId, LB_GETCOUNT, 0, 0L);
    for (i = 0; i < count; i++) {
        /* Items of a module list are module names, far shorter than the buffer. */
        SendDlgItemMessage(window, afterListId, LB_GETTEXT, (WPARAM)i, (LPARAM)(LPSTR)name);
        /* The very name, not a prefix: ABC is not found as ABCD. */
        found = (short)SendDlgItemMessage(window, beforeListId, LB_FINDSTRINGEXACT, (WPARAM)-1,
                                          (LPARAM)(LPCSTR)name);
        /* Both lists hold the names as columns; the module is looked up by its own. */
        UnescapeColumn(name);
        if (found == LB_ERR) {
            if (byName)
                AddDifferenceLine(window, diffListId, name);
        } else if (byCount) {
            afterUsage = LOWORD(SendDlgItemMessage(window, afterListId, LB_GETITEMDATA, (WPARAM)i, 0L));
            beforeUsage = LOWORD(SendDlgItemMessage(window, beforeListId, LB_GETITEMDATA, (WPARAM)found, 0L));
            if (afterUsage != beforeUsage)
                AddDifferenceLine(window, diffListId, name);
        }
    }
}
