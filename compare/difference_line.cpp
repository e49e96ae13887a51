/* The difference line: name, usage count, handle, type and path of one module. */
#include <windows.h>
#include <toolhelp.h>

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

/* All of [first, end) is digits, and there is at least one. */
static BOOL AllDigits(const char *first, const char *end)
{
    if (first == end)
        return FALSE;
    for (; first < end; first++)
        if (*first < '0' || *first > '9')
            return FALSE;
    return TRUE;
}

/* What the platform may write after the file's name in szExePath, in the
 * order they are taken off: " (in another mount namespace)" where the path
 * does not name the file where the program runs, then the kernel's
 * " (deleted)" for a file removed while mapped.  They stay in the line's
 * path; the type comes from the name without them.  Each mark's text is
 * here alone. */
static const char *const pathMarks[] = {" (in another mount namespace)", " (deleted)"};

/* The end of a file name once the marks after it are set aside. */
static const char *NameEnd(const char *fileName)
{
    const char *end = fileName + strlen(fileName);
    size_t length;
    int i;

    for (i = 0; i < (int)(sizeof pathMarks / sizeof pathMarks[0]); i++) {
        length = strlen(pathMarks[i]);
        if ((size_t)(end - fileName) >= length && memcmp(end - length, pathMarks[i], length) == 0)
            end -= length;
    }
    return end;
}

/* All of [first, end) is dots, or there is nothing. */
static BOOL OnlyDots(const char *first, const char *end)
{
    for (; first < end; first++)
        if (*first != '.')
            return FALSE;
    return TRUE;
}

/* The extension of the file name [fileName, end) once trailing version
 * numbers are set aside (libc.so.6 and libQt6Core.so.6.4.2 give "so",
 * python3.11 none), or NULL; a name of dots alone has none either.
 * `*length` is the extension's length. */
static const char *ExtensionOf(const char *fileName, const char *end, size_t *length)
{
    const char *dot;

    for (;;) {
        for (dot = end; dot > fileName && dot[-1] != '.'; dot--)
            ;
        if (dot == fileName)
            return NULL;
        if (!AllDigits(dot, end))
            break;
        end = dot - 1; /* a version number: look before it */
    }
    if (OnlyDots(fileName, end))
        return NULL;
    *length = (size_t)(end - dot);
    return dot;
}

void AddDifferenceLine(HWND window, int diffListId, LPCSTR moduleName)
{
    /* Each field as a column (EscapeColumn): the count and the handle take
     * five and eight characters, and four tabs stand between the fields. */
    char line[COLUMN_SIZE(MAX_MODULE_NAME) + 5 + 8 + COLUMN_SIZE(3) + COLUMN_SIZE(MAX_PATH) + 4];
    char name[COLUMN_SIZE(MAX_MODULE_NAME)];
    char type[COLUMN_SIZE(3)];
    char path[COLUMN_SIZE(MAX_PATH)];
    MODULEENTRY entry;
    char extension[4];
    const char *fileName;
    const char *ext;
    size_t extLength;

    memset(line, 0, sizeof line);
    strcpy(extension, "???");
    entry.dwSize = sizeof(MODULEENTRY);
    ext = NULL;

    /* The module as the system holds it now, not as the after record had
     * it: the line shows the count of this moment, and a module that has
     * gone since gives no line.  That is the design; keep it. */
    if (!ModuleFindName(&entry, moduleName))
        return;

    /* The type is the extension of the file name; a dot in a folder's name
     * is none, and neither is a version number or a mark after the name. */
    fileName = FileNameOf(entry.szExePath);
    ext = ExtensionOf(fileName, NameEnd(fileName), &extLength);
    if (ext && extLength < 4) {
        memcpy(extension, ext, extLength);
        extension[extLength] = '\0';
    }

    /* The count is never negative; the handle shows as the signed word it is.
     * The columns take at most MAX_MODULE_NAME and MAX_PATH bytes: the line
     * fits `line` whatever the entry holds. */
    EscapeColumn(name, entry.szModule, MAX_MODULE_NAME);
    EscapeColumn(type, extension, 3);
    EscapeColumn(path, entry.szExePath, MAX_PATH);
    wsprintf(line, "%s\t%-3u\t%08d\t%s\t%s", (LPCSTR)name, entry.wcUsage, entry.hModule, (LPCSTR)type,
             (LPCSTR)path);
    SendDlgItemMessage(window, diffListId, LB_ADDSTRING, 0, (LPARAM)(LPCSTR)line);
}
