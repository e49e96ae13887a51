#include "presentation/qt/key_map.h"

#include <array>
#include <utility>

namespace platform::qt {

namespace {

// Keys with a name of their own, and the character each types.
struct NamedKey {
    int qtKey;
    WORD virtualKey;
    char16_t character;
};

constexpr std::array namedKeys{
    NamedKey{Qt::Key_Tab, VK_TAB, u'\t'},       NamedKey{Qt::Key_Backtab, VK_TAB, u'\t'},
    NamedKey{Qt::Key_Return, VK_RETURN, u'\r'}, NamedKey{Qt::Key_Enter, VK_RETURN, u'\r'},
    NamedKey{Qt::Key_Escape, VK_ESCAPE, 0x1B},  NamedKey{Qt::Key_Backspace, VK_BACK, 0x08},
    NamedKey{Qt::Key_Space, VK_SPACE, u' '},    NamedKey{Qt::Key_PageUp, VK_PRIOR, 0},
    NamedKey{Qt::Key_PageDown, VK_NEXT, 0},     NamedKey{Qt::Key_Home, VK_HOME, 0},
    NamedKey{Qt::Key_End, VK_END, 0},           NamedKey{Qt::Key_Left, VK_LEFT, 0},
    NamedKey{Qt::Key_Right, VK_RIGHT, 0},       NamedKey{Qt::Key_Up, VK_UP, 0},
    NamedKey{Qt::Key_Down, VK_DOWN, 0},         NamedKey{Qt::Key_Insert, VK_INSERT, 0},
    NamedKey{Qt::Key_Delete, VK_DELETE, 0},
};

// The character a letter or digit key types when Qt gives no text (as for
// keys made up by a test, or with Control held).
char16_t typedCharacter(int key, const input::KeyModifiers &modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const auto offset = static_cast<char16_t>(key - Qt::Key_A);
        if (modifiers.control) return static_cast<char16_t>(offset + 1);  // Ctrl+A is 1, as on the platform
        return static_cast<char16_t>((modifiers.shift ? u'A' : u'a') + offset);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !modifiers.control) return static_cast<char16_t>(u'0' + (key - Qt::Key_0));
    return 0;
}

}  // namespace

std::optional<PlatformKey> platformKey(const QKeyEvent &event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    PlatformKey result;
    result.modifiers.shift = held.testFlag(Qt::ShiftModifier);
    result.modifiers.control = held.testFlag(Qt::ControlModifier);
    result.modifiers.alt = held.testFlag(Qt::AltModifier);
    const int key = event.key();
    if (key == Qt::Key_Backtab) result.modifiers.shift = true;

    for (const NamedKey &named : namedKeys)
        if (named.qtKey == key) {
            result.virtualKey = named.virtualKey;
            result.character = named.character;
            return result;
        }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        result.virtualKey = static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
        return result;
    }
    // Letters and digits are their own virtual keys.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        result.virtualKey = static_cast<WORD>(key);
        const QString text = event.text();
        const bool printable = text.size() == 1 && text[0].unicode() >= 0x20 && !result.modifiers.control;
        result.character = printable ? text[0].unicode() : typedCharacter(key, result.modifiers);
        return result;
    }
    // Any other key that types one character (punctuation, letters of other
    // scripts): the platform has no virtual key for it, so it comes as the
    // character alone.
    const QString text = event.text();
    if (text.size() == 1 && text[0].unicode() >= 0x20 && !held.testFlag(Qt::ControlModifier) &&
        key != Qt::Key_unknown) {
        result.virtualKey = 0;
        result.character = text[0].unicode();
        return result;
    }
    return std::nullopt;
}

}  // namespace platform::qt
