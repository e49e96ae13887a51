/* The program's state: one set per instance, of static lifetime. */
#pragma once

#include <windows.h>

extern HINSTANCE hInst;        /* this instance; opens the About box */
extern HWND hMainWnd;          /* the main window */
extern short byName;           /* option "by name": list modules the before list lacks */
extern short byCount;          /* option "by count": list modules whose usage count changed */
extern short diffListed;       /* a difference pass has run since the last reset */
extern short firstPaint;       /* the first WM_PAINT is still to come */
extern TEXTMETRIC textMetrics; /* metrics of the main window's font */
extern short diffExtent;       /* width of the differences list's lines, in pixels */
