/* The application entry: register the class, make the main window from its
 * template, and run the message loop. */
#include <windows.h>

#include "globals.h"
#include "resource.h"
#include "shell.h"

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow)
{
    MSG msg;
    WNDCLASS wc;

    (void)lpszCmdLine; /* the program takes no options */

    if (!hPrevInstance) {
        wc.style = CS_VREDRAW | CS_HREDRAW;
        wc.lpfnWndProc = WNDPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hInstance = hInstance;
        wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_MAIN));
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszMenuName = MAKEINTRESOURCE(IDR_MENU);
        wc.lpszClassName = "Tarvelin";
        RegisterClass(&wc);
    }

    hInst = hInstance;
    /* The template names the class, so the window is ours, handled by WNDPROC. */
    hMainWnd = CreateDialog(hInstance, "Tarvelin", 0, NULL);
    if (!hMainWnd)
        return 1; /* no window: no loop to run */
    ShowWindow(hMainWnd, nCmdShow);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
