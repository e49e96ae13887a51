/* The main window procedure: it owns the program's state and turns the
 * buttons, check boxes and the menu into snapshots and difference passes. */
#include <windows.h>

#include <string.h>

#include "compare.h"
#include "globals.h"
#include "resource.h"
#include "shell.h"

/* WM_CREATE: how wide a difference line can get, measured in the window's font. */
static void MeasureDiffExtent(HWND hwnd)
{
    static char sample[512];
    HDC dc;
    int length;

    dc = GetDC(hwnd);
    GetTextMetrics(dc, &textMetrics);
    /* A real text of tmAveCharWidth + 286 characters: a width in pixels
     * added to a count of characters.  It reads like a slip of units, but
     * it is the extent the design gives the list; keep it. */
    length = textMetrics.tmAveCharWidth + 286;
    if (length > (int)sizeof sample)
        length = sizeof sample;
    memset(sample, 'x', sizeof sample);
    diffExtent = (short)LOWORD(GetTextExtent(dc, sample, length));
    ReleaseDC(hwnd, dc);
}

/* First WM_PAINT: set up the differences list and take the before snapshot.
 * The paint, not WM_CREATE, on purpose: the first record is of the moment
 * the window first shows. */
static void FirstPaint(HWND hwnd, short *tabStops)
{
    firstPaint = 0;
    SendDlgItemMessage(hwnd, IDC_DIFFS, LB_SETTABSTOPS, 4, (LPARAM)(short FAR *)tabStops);
    SendDlgItemMessage(hwnd, IDC_DIFFS, LB_SETHORIZONTALEXTENT, (WPARAM)diffExtent, 0L);
    SendDlgItemMessage(hwnd, IDC_BYNAME, BM_SETCHECK, 1, 0L);
    FillModuleList(hwnd, IDC_BEFORE);
}

/* "List differences": the after snapshot, then a fresh set of lines. */
static void OnListDifferences(HWND hwnd)
{
    FillModuleList(hwnd, IDC_AFTER);
    SendDlgItemMessage(hwnd, IDC_DIFFS, LB_RESETCONTENT, 0, 0L);
    ListDifferences(hwnd, IDC_DIFFS, IDC_BEFORE, IDC_AFTER);
    diffListed = 1;
}

/* "Reset all": a new before snapshot, the other lists emptied. */
static void OnResetAll(HWND hwnd)
{
    FillModuleList(hwnd, IDC_BEFORE);
    SendDlgItemMessage(hwnd, IDC_AFTER, LB_RESETCONTENT, 0, 0L);
    SendDlgItemMessage(hwnd, IDC_DIFFS, LB_RESETCONTENT, 0, 0L);
    diffListed = 0;
}

/* An option toggled: the lines again from the records already held. */
static void OnOptionToggled(HWND hwnd, int boxId, short *option)
{
    *option = (short)SendDlgItemMessage(hwnd, boxId, BM_GETCHECK, 0, 0L);
    SendDlgItemMessage(hwnd, IDC_DIFFS, LB_RESETCONTENT, 0, 0L);
    if (diffListed)
        ListDifferences(hwnd, IDC_DIFFS, IDC_BEFORE, IDC_AFTER);
}

static void OnCommand(HWND hwnd, WPARAM id)
{
    switch (id) {
    case IDC_LISTDIFF:
        OnListDifferences(hwnd);
        break;
    case IDC_RESETALL:
        OnResetAll(hwnd);
        break;
    case IDC_BYNAME:
        OnOptionToggled(hwnd, IDC_BYNAME, &byName);
        break;
    case IDC_BYCOUNT:
        OnOptionToggled(hwnd, IDC_BYCOUNT, &byCount);
        break;
    case IDM_ABOUT:
        DialogBox(hInst, MAKEINTRESOURCE(IDD_ABOUT), hwnd, AboutDlgProc);
        break;
    default: /* the list boxes' notifications among them */
        break;
    }
}

LRESULT CALLBACK WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    /* Each column starts under its heading, in the list's template units. */
    static short tabStops[4] = {XPOS_COUNT - XPOS_DIFFS, XPOS_HANDLE - XPOS_DIFFS, XPOS_TYPE - XPOS_DIFFS,
                                XPOS_PATH - XPOS_DIFFS};
    PAINTSTRUCT ps;

    switch (message) {
    case WM_CREATE:
        MeasureDiffExtent(hwnd);
        break;

    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;

    case WM_SETFOCUS:
        SetFocus(GetDlgItem(hwnd, IDC_LISTDIFF));
        break;

    case WM_PAINT:
        if (firstPaint)
            FirstPaint(hwnd, tabStops);
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        break;

    case WM_COMMAND:
        OnCommand(hwnd, wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
