/* A file of the program's kind, for the seam check (check_seam.cmake): it
 * sees <windows.h>, <toolhelp.h> and the program's own headers.  With
 * REACH_PAST_API it names a header of the platform's, which the program's
 * include path must not find. */
#include <windows.h>
#include <toolhelp.h>

#include "compare.h"
#include "globals.h"
#include "resource.h"
#include "shell.h"

#ifdef REACH_PAST_API
#include "user/window.h"
#endif

/* How many lines the differences list holds, and whether a module is loaded. */
int CountDifferences(HWND hwnd, LPCSTR moduleName)
{
    MODULEENTRY entry;

    entry.dwSize = sizeof(MODULEENTRY);
    if (!ModuleFindName(&entry, moduleName))
        return -1;
    return (int)SendDlgItemMessage(hwnd, IDC_DIFFS, LB_GETCOUNT, 0, 0L) + byName;
}
