/* The program's entry points that the platform calls. */
#pragma once

#include <windows.h>

/* The main window's procedure, which the class "Tarvelin" names. */
LRESULT CALLBACK WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* The About box's dialog procedure. */
BOOL CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
