/* The difference line: name, usage count, handle, type and path of one module. */
#include <windows.h>
#include <toolhelp.h>

#include <stdio.h>
#include <string.h>

#include "entries.h"

/* The file name within a path: after the last '/' or '\'. */
static const char *FileNameOf(const char *path)
{
    const char *slash = strrchr(path, '/');
    const char *backslash = strrchr(path, '\\');

    if (backslash > slash)
        slash = backslash;
    return slash ? slash + 1 : path;
}

void AddDifferenceLine(HWND window, int diffListId, LPCSTR moduleName)
{
    char line[286];
    MODULEENTRY entry;
    char type[4];
    char *ext;

    memset(line, 0, sizeof line);
    strcpy(type, "???");
    entry.dwSize = sizeof(MODULEENTRY);
    ext = NULL;

    if (!ModuleFindName(&entry, moduleName))
        return;

    /* The type is the extension of the file name; a dot in a folder's name is none. */
    ext = (char *)strrchr(FileNameOf(entry.szExePath), '.');
    if (ext) {
        ext++;
        if (strlen(ext) < 4)
            strcpy(type, ext);
    }

    /* The count is never negative; the handle shows as the signed word it is. */
    snprintf(line, sizeof line, "%.*s\t%-3u\t%08d\t%s\t%.*s", MAX_MODULE_NAME, entry.szModule,
             (unsigned)entry.wcUsage, (int)(short)entry.hModule, type, MAX_PATH, entry.szExePath);
    SendDlgItemMessage(window, diffListId, LB_ADDSTRING, 0, (LPARAM)(LPCSTR)line);
}
