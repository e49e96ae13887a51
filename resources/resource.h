/* Identifiers of the program's resources, controls and commands, shared by
 * the resource script and the code. */
#pragma once

/* Main window controls */
#define IDC_LISTDIFF 101    /* push button "&List differences" */
#define IDC_RESETALL 102    /* push button "&Reset all" */
#define IDC_BEFORE 103      /* list box: modules before the program started */
#define IDC_AFTER 104       /* list box: modules after the program started */
#define IDC_DIFFS 105       /* list box: the difference lines */
#define IDC_DIFFGROUP 106   /* group box "differences" */
#define IDC_LOADEDGROUP 108 /* group box "loaded modules" */
#define IDC_BYNAME 109      /* auto check box "by &name" */
#define IDC_BYCOUNT 110     /* auto check box "by &count" */
#define IDC_STATIC (-1)     /* a static without an ID of its own */

/* Where the differences list and its column headings start across, in
 * template units.  The list's tab stops are the headings' positions less
 * the list's, so each column starts under its heading. */
#define XPOS_DIFFS 8        /* the differences list */
#define XPOS_NAME 8         /* heading "name" */
#define XPOS_COUNT 54       /* heading "count" */
#define XPOS_HANDLE 90      /* heading "handle" */
#define XPOS_TYPE 135       /* heading "type" */
#define XPOS_PATH 171       /* heading "path / file name" */

/* About box */
#define IDD_ABOUT 2
#define IDC_DATE 502        /* static: build date */
#define IDC_TIME 503        /* static: build time */
#define IDC_FRAME 504       /* group frame without caption */

/* Menu and commands */
#define IDR_MENU 1000
#define IDM_ABOUT 1001

/* Icons */
#define IDI_MAIN 1
#define IDI_FLAGS 2
