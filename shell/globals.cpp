/*
 * Defines the program's state and its starting values, with listing by name on and by count off.
 */
#include "globals.h"

HINSTANCE hInst = 0;
HWND hMainWnd = 0;
short byName = 1;
short byCount = 0;
short diffListed = 0;
short firstPaint = 1;
TEXTMETRIC textMetrics;
short diffExtent = 0;
