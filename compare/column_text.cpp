/* The text of a column in the program's lists, which break their items at
 * tabs: a tab or a backslash inside a column is written as the escape "\t"
 * or "\\", so that only the line's own tabs make columns.  Those are the
 * escapes the presentations show for the two, and they show them as they
 * stand; any other character they escape themselves. */
#include <windows.h>

#include "entries.h"

void EscapeColumn(LPSTR column, LPCSTR text, int maxBytes)
{
    int i;

    for (i = 0; i < maxBytes && text[i] != '\0'; i++) {
        if (text[i] == '\t' || text[i] == '\\')
            *column++ = '\\';
        *column++ = text[i] == '\t' ? 't' : text[i];
    }
    *column = '\0';
}

void UnescapeColumn(LPSTR column)
{
    LPCSTR from = column;

    while (*from != '\0') {
        if (from[0] == '\\' && (from[1] == 't' || from[1] == '\\')) {
            *column++ = from[1] == 't' ? '\t' : '\\';
            from += 2;
        } else
            *column++ = *from++;
    }
    *column = '\0';
}
