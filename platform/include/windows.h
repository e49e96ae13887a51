/*
 * The subset of the Windows 3.1 USER and GDI interface that this program
 * uses, declared with the Win16 widths: WORD, UINT and WPARAM are 16 bits,
 * every handle is a 16-bit value, LONG and LRESULT are 32 bits.  LPARAM is
 * pointer-wide, because some messages carry a pointer in it.
 *
 * The resource compiler reads this header too (RC_INVOKED), so the constant
 * part stays plain #defines that it can evaluate.
 */
#pragma once

/* ---- Window styles ---------------------------------------------------- */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
/* Two bits, WS_BORDER and WS_DLGFRAME together. Test it with (style & WS_CAPTION) == WS_CAPTION,
   since a plain nonzero test also accepts a window that has only a border. */
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
/* Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. Controls read these bits
   as group and tab stop, framed top-level windows as caption boxes, so check the kind of window
   first. */
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L

/* ---- Dialog styles ---------------------------------------------------- */
#define DS_ABSALIGN 0x01L
/* Values in the low word of a style mean something only together with the class: 0x01 is
   DS_ABSALIGN for a dialog, LBS_NOTIFY for a list box, BS_DEFPUSHBUTTON for a button and SS_CENTER
   for a static. */
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

/* ---- List box styles -------------------------------------------------- */
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L

/* ---- Button styles ---------------------------------------------------- */
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
/* Button types are numbers from 0 to 9, not flags: BS_AUTOCHECKBOX (3) contains the bits of
   BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2). Mask first, then compare for equality. */
#define BS_TYPEMASK 0x0FL

/* ---- Static styles ---------------------------------------------------- */
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L
/* The type of a static: Windows 3.1 has none above SS_LEFTNOWORDWRAP and
 * names no mask; later versions widen it to 0x1F for types of their own. */
#define SS_TYPEMASK 0x0FL

/* ---- Identifiers ------------------------------------------------------ */
#define IDOK 1
#define IDCANCEL 2

#ifdef RC_INVOKED
#define CW_USEDEFAULT 0x8000
#else
/* Going through short gives -32768, the value that 0x8000 has in a 16-bit int. A plain 0x8000
   would be 32768 in a wider int and would no longer equal the same value once stored in a short,
   such as CREATESTRUCT's x. */
#define CW_USEDEFAULT ((int)(short)0x8000)
#endif

#ifndef RC_INVOKED

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Calling-convention words of the 16-bit interface; they mean nothing here. */
#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define CDECL
#define EXPORT

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint16_t UINT;
typedef int BOOL;
/* Built on int32_t because the compiler's own long is 64 bits on 64-bit Linux, which would change
   structure layouts and the wrapping of packed values. */
typedef int32_t LONG;
/* A negative int loses its sign here: -1 arrives as 65535. Code that takes a signed index from
   wParam has to cast it to short before comparing it with -1. */
typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
/* Narrower than LPARAM on a 64-bit host, so a message can take a pointer but cannot return one. */
typedef int32_t LRESULT;
typedef uint16_t ATOM;
typedef uint32_t COLORREF;

typedef char FAR *LPSTR;
typedef const char FAR *LPCSTR;
typedef void FAR *LPVOID;

/* All handle types below are this same integer type, so the compiler accepts an HDC where an HWND
   is expected, and C++ functions cannot be overloaded on the kind of handle. */
typedef uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HMENU;
typedef HANDLE HICON;
typedef HANDLE HCURSOR;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HDC;

#define FALSE 0
#define TRUE 1

#define LOBYTE(w) ((BYTE)(w))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
/* The DWORD cast drops the upper half of a pointer-wide LPARAM first. For 0x00100020, LOWORD gives
   0x0020 and HIWORD 0x0010. */
#define LOWORD(l) ((WORD)(DWORD)(l))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
/* Each half is cut to 16 bits before they are joined, so a negative low half cannot spill into the
   high one: MAKELONG(-1, 2) is 0x0002FFFF. The high half becomes a DWORD before the shift, which
   keeps the shift unsigned. */
#define MAKELONG(low, high) ((LONG)(((WORD)(low)) | (((DWORD)((WORD)(high))) << 16)))
/* The step through DWORD prevents sign extension on a 64-bit host: a high word of 0x8000 and a low
   word of 0 give 0x80000000, not a negative LPARAM. */
#define MAKELPARAM(low, high) ((LPARAM)(DWORD)MAKELONG(low, high))

/* A resource is named by a text or by a 16-bit number in a pointer. */
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
/* True for pointer values from 0 to 65535, so a null pointer counts as a number too; where null
   means "none", test for it first. IDC_ARROW, 32512 or 0x7F00, passes. */
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

/* The program's own window procedure is called WNDPROC, so the pointer type
 * that a window class holds goes by another name. */
typedef LRESULT(CALLBACK *WINDOWPROC)(HWND, UINT, WPARAM, LPARAM);
/* Differs from WINDOWPROC only in its result type. Where int32_t is int, both are one type to the
   compiler, and it will not notice a window procedure passed as a dialog procedure. */
typedef BOOL(CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPOINT {
    short x;
    short y;
} POINT;

/* By Windows convention right and bottom lie just outside the rectangle, so the width is right -
   left: 10 to 30 is 20 pixels. */
typedef struct tagRECT {
    short left;
    short top;
    short right;
    short bottom;
} RECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, FAR *LPMSG;

typedef struct tagWNDCLASS {
    UINT style;
    WINDOWPROC lpfnWndProc;
    short cbClsExtra;
    short cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    /* May be a MAKEINTRESOURCE number, so test IS_INTRESOURCE before reading characters through
       it. */
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, FAR *LPWNDCLASS;

typedef struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    /* Size and position stand in the reverse order of CreateWindow's parameters: cy, cx, y, x.
       Filling this structure by position in the order of the call would swap them. */
    short cy;
    short cx;
    short y;
    short x;
    /* Signed, unlike the DWORD that CreateWindow takes: a style with WS_POPUP is negative here, so
       cast it to DWORD before widening it or shifting it right. */
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT, FAR *LPCREATESTRUCT;

typedef struct tagTEXTMETRIC {
    short tmHeight;
    short tmAscent;
    short tmDescent;
    short tmInternalLeading;
    short tmExternalLeading;
    short tmAveCharWidth;
    short tmMaxCharWidth;
    short tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    short tmOverhang;
    short tmDigitizedAspectX;
    short tmDigitizedAspectY;
} TEXTMETRIC, FAR *LPTEXTMETRIC;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT, FAR *LPPAINTSTRUCT;

/* ---- Messages --------------------------------------------------------- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_USER 0x0400

#define SC_CLOSE 0xF060

/* ---- Scroll bar codes: wParam of WM_HSCROLL and WM_VSCROLL; for the two
 * thumb codes LOWORD(lParam) is the position --------------------------- */
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

/* ---- List box messages, results and notifications --------------------- */
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_SETTABSTOPS (WM_USER + 19)
#define LB_GETHORIZONTALEXTENT (WM_USER + 20)
#define LB_SETHORIZONTALEXTENT (WM_USER + 21)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_GETITEMRECT (WM_USER + 25)
#define LB_GETITEMDATA (WM_USER + 26)
#define LB_SETITEMDATA (WM_USER + 27)
#define LB_SETANCHORINDEX (WM_USER + 29)
#define LB_GETANCHORINDEX (WM_USER + 30)
#define LB_SETCARETINDEX (WM_USER + 31)
#define LB_GETCARETINDEX (WM_USER + 32)
#define LB_GETITEMHEIGHT (WM_USER + 34)
#define LB_FINDSTRINGEXACT (WM_USER + 35)
/* Not in Windows 3.1: numbered on from the others as later versions number
 * it.  lParam is a client point; the answer is the nearest item, with
 * HIWORD 1 when the point lies on no item. */
#define LB_ITEMFROMPOINT (WM_USER + 42)

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

/* ---- Button messages and notifications -------------------------------- */
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0

/* ---- Static messages -------------------------------------------------- */
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

/* ---- Dialog codes: which keys a control handles itself ---------------- */
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* ---- Virtual keys ----------------------------------------------------- */
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
/* Key codes are not characters: 0x2E is Delete in WM_KEYDOWN but a full stop in WM_CHAR. */
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79

/* ---- Menu item flags, as menu templates hold them ---------------------- */
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_END 0x0080
#define MF_SEPARATOR 0x0800

/* The last field of an extended (MENUEX) item spells popup and end apart. */
#define MFR_POPUP 0x01
/* Has the value of MF_END, but MFR_POPUP has that of MF_GRAYED, so the template's format must be
   known before a flag is tested. */
#define MFR_END 0x80

/* ---- Class styles, colours, cursors, show commands -------------------- */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

/* As a class background it is passed as COLOR_WINDOW + 1, the Windows convention that keeps colour
   0 apart from "no brush". */
#define COLOR_WINDOW 5
#define DLGWINDOWEXTRA 30

#define IDC_ARROW MAKEINTRESOURCE(32512)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* ---- The application entry, which the program defines ------------------ */
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

/* ---- Window classes and windows --------------------------------------- */
ATOM WINAPI RegisterClass(const WNDCLASS FAR *lpWndClass);
BOOL WINAPI UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
/* For a WS_CHILD window hMenu carries the control's ID instead of a menu. */
HWND WINAPI CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                         int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance,
                         LPVOID lpvParam);
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI ShowWindow(HWND hwnd, int nCmdShow);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI EnableWindow(HWND hwnd, BOOL fEnable);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
void WINAPI UpdateWindow(HWND hwnd);
HWND WINAPI GetParent(HWND hwnd);
HWND WINAPI GetDlgItem(HWND hwndDlg, int idDlgItem);
int WINAPI GetDlgCtrlID(HWND hwnd);
void WINAPI SetWindowText(HWND hwnd, LPCSTR lpsz);
int WINAPI GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax);
void WINAPI SetDlgItemText(HWND hwndDlg, int idDlgItem, LPCSTR lpsz);
int WINAPI GetDlgItemText(HWND hwndDlg, int idDlgItem, LPSTR lpsz, int cbMax);
void WINAPI GetClientRect(HWND hwnd, RECT FAR *lprc);
void WINAPI InvalidateRect(HWND hwnd, const RECT FAR *lprc, BOOL fErase);

/* ---- Messages --------------------------------------------------------- */
LRESULT WINAPI SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendDlgItemMessage(HWND hwndDlg, int idDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Returns before the message is handled, so whatever a pointer in lParam refers to must outlive
   the call. */
BOOL WINAPI PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int nExitCode);
BOOL WINAPI GetMessage(MSG FAR *lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
BOOL WINAPI TranslateMessage(const MSG FAR *lpmsg);
LONG WINAPI DispatchMessage(const MSG FAR *lpmsg);
LRESULT WINAPI DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* ---- Focus ------------------------------------------------------------ */
HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus(void);

/* ---- Dialogs ---------------------------------------------------------- */
HWND WINAPI CreateDialog(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc);
int WINAPI DialogBox(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc);
void WINAPI EndDialog(HWND hwndDlg, int nResult);
LRESULT WINAPI DefDlgProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
LONG WINAPI GetDialogBaseUnits(void);

/* ---- Resources -------------------------------------------------------- */
HICON WINAPI LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon);
HCURSOR WINAPI LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor);
HMENU WINAPI LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName);

/* ---- Strings ---------------------------------------------------------- */
/* Conversions d i u x X c s, flags - # 0, width, precision, l; without l an
 * integer is 16 bits.  At most 1,024 bytes are written, the NUL included. */
int FAR CDECL wsprintf(LPSTR lpszOut, LPCSTR lpszFormat, ...);

/* ---- GDI -------------------------------------------------------------- */
HDC WINAPI GetDC(HWND hwnd);
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
BOOL WINAPI GetTextMetrics(HDC hdc, TEXTMETRIC FAR *lptm);
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString);
HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT FAR *lpps);
void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR *lpps);

#ifdef __cplusplus
}
#endif

#endif /* RC_INVOKED */
