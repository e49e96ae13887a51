/*
 * Builds Qt key events by hand and checks what platformKey makes of them: a virtual key, a
 * character and the modifier states, or no key at all. The cases stand in one table, and a single
 * loop turns each row into an event, converts it and compares the parts. A new case needs just a
 * new row.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <vector>

#include "presentation/qt/key_map.h"

namespace {

using platform::qt::platformKey;

// The fields up to text describe the event, the others the expected result. A virtualKey of 0
// marks a key known by its character alone, a character of 0 a key that types nothing. Where
// mapped is false, the fields after it are not compared.
struct KeyRow {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool mapped;
    WORD virtualKey;
    char16_t character;
    bool shift, control, alt;
};

TEST(KeyMap, QtKeysBecomeVirtualKeysWithTheirCharacters) {
    // Letters and digits have their upper-case ASCII code as virtual key, while the character
    // follows the text: Shift+N gives 'N' with u'N', plain N gives 'N' with u'n'. Ctrl+C carries
    // 0x03. Alt+C without text still yields u'c', taken from the key itself.
    const std::vector<KeyRow> rows{
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", true, VK_TAB, u'\t', false, false, false},
        {"Shift+Tab arrives as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, "", true, VK_TAB, u'\t', true, false, false},
        {"Backtab without Shift held still goes back", Qt::Key_Backtab, Qt::NoModifier, "", true, VK_TAB, u'\t', true,
         false, false},
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", true, VK_RETURN, u'\r', false, false, false},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", true, VK_RETURN, u'\r', false, false, false},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", true, VK_ESCAPE, 0x1B, false, false, false},
        {"Space", Qt::Key_Space, Qt::NoModifier, " ", true, VK_SPACE, u' ', false, false, false},
        {"a letter types itself", Qt::Key_N, Qt::NoModifier, "n", true, 'N', u'n', false, false, false},
        {"Shift makes it upper case", Qt::Key_N, Qt::ShiftModifier, "N", true, 'N', u'N', true, false, false},
        {"Alt+letter keeps the letter for the mnemonic", Qt::Key_L, Qt::AltModifier, "l", true, 'L', u'l', false,
         false, true},
        {"Alt+letter without text from Qt", Qt::Key_C, Qt::AltModifier, "", true, 'C', u'c', false, false, true},
        {"Ctrl+letter types a control character", Qt::Key_C, Qt::ControlModifier, "\x03", true, 'C', 0x03, false,
         true, false},
        {"a digit", Qt::Key_7, Qt::NoModifier, "7", true, '7', u'7', false, false, false},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, "", true, VK_NEXT, 0, false, false, false},
        {"Home", Qt::Key_Home, Qt::NoModifier, "", true, VK_HOME, 0, false, false, false},
        {"arrow", Qt::Key_Up, Qt::NoModifier, "", true, VK_UP, 0, false, false, false},
        {"F4 with Alt", Qt::Key_F4, Qt::AltModifier, "", true, VK_F4, 0, false, false, true},
        {"punctuation comes as its character", Qt::Key_Period, Qt::NoModifier, ".", true, 0, u'.', false, false, false},
        {"a letter of another script", Qt::Key_Eacute, Qt::NoModifier, "\u00e9", true, 0,
         u'\u00e9', false, false, false},
        {"Alt alone stays Qt's", Qt::Key_Alt, Qt::AltModifier, "", false, 0, 0, false, false, false},
        {"Shift alone stays Qt's", Qt::Key_Shift, Qt::ShiftModifier, "", false, 0, 0, false, false, false},
        {"a key without a name or text", Qt::Key_LaunchMail, Qt::NoModifier, "", false, 0, 0, false, false, false},
    };
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(row.name);
        const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers, row.text);
        const auto key = platformKey(event);
        // A mismatch ends the whole test here, so the rows after it are not tried.
        ASSERT_EQ(key.has_value(), row.mapped);
        // Rows that stay Qt's have no value to read.
        if (!key) continue;
        EXPECT_EQ(key->virtualKey, row.virtualKey);
        // As integers, control characters such as 0x03 and 0x1B are readable in a failure message.
        EXPECT_EQ(static_cast<int>(key->character), static_cast<int>(row.character));
        EXPECT_EQ(key->modifiers.shift, row.shift);
        EXPECT_EQ(key->modifiers.control, row.control);
        EXPECT_EQ(key->modifiers.alt, row.alt);
    }
}

}  // namespace
