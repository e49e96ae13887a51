/*
 * The module functions of the tool-helper library, over the module list of
 * this host: one module per distinct executable file that a process maps.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MAX_MODULE_NAME 9
#define MAX_PATH 255

typedef struct tagMODULEENTRY {
    DWORD dwSize;                        /* sizeof(MODULEENTRY), set by the caller */
    char szModule[MAX_MODULE_NAME + 1];  /* module name, NUL-terminated */
    HMODULE hModule;                     /* nonzero, stable for the same file */
    WORD wcUsage;                        /* number of processes that map the file */
    char szExePath[MAX_PATH + 1];        /* full path of the file, NUL-terminated */
    WORD wNext;                          /* enumeration position; not for the caller */
} MODULEENTRY, FAR *LPMODULEENTRY;

#ifdef __cplusplus
static_assert(sizeof(MODULEENTRY) == 276, "MODULEENTRY keeps its 16-bit layout");
#else
_Static_assert(sizeof(MODULEENTRY) == 276, "MODULEENTRY keeps its 16-bit layout");
#endif

/* Each returns FALSE (or 0) when dwSize is not sizeof(MODULEENTRY). */
BOOL WINAPI ModuleFirst(MODULEENTRY FAR *lpme);
BOOL WINAPI ModuleNext(MODULEENTRY FAR *lpme);
HMODULE WINAPI ModuleFindName(MODULEENTRY FAR *lpme, LPCSTR lpszName);
HMODULE WINAPI ModuleFindHandle(MODULEENTRY FAR *lpme, HMODULE hModule);

#ifdef __cplusplus
}
#endif
