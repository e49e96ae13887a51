/* The About box: the version in its caption, the credits, and when the
 * program was built. */
#include <windows.h>

#include "resource.h"
#include "shell.h"

BOOL CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;

    switch (message) {
    case WM_INITDIALOG:
        /* Fixed when the program was built: "Feb 18 1997", "12:36:53". */
        SetDlgItemText(dialog, IDC_DATE, __DATE__);
        SetDlgItemText(dialog, IDC_TIME, __TIME__);
        /* 0 on purpose: the dialog manager then sets no focus, and the box
         * opens with none of its controls focused. */
        return 0;

    case WM_COMMAND:
        /* Only "OK" closes the box.  Cancel (Escape, or a close request,
         * which the dialog manager turns into IDCANCEL) is ignored on
         * purpose, as is every other command. */
        if (wParam == IDOK)
            EndDialog(dialog, 1);
        return 0;
    }
    return 0;
}
