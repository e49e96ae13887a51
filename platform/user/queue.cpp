// The message queue and the loop's calls.  The order in which GetMessage
// answers is the platform's: posted messages, then the quit message, then
// WM_PAINT for a window that needs it; when there is none of these it waits
// in the presentation for input.
#include <windows.h>

#include "user/dialog_keys.h"
#include "user/input.h"
#include "user/window_system.h"

using namespace platform;

namespace {

// What GetMessage delivers once the presentation can give no more input:
// the program ends as if asked to, with a code that says it did not choose to.
constexpr int exitCodeInputGone = 1;

bool isKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

}  // namespace

extern "C" {

BOOL WINAPI PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    WindowSystem &system = WindowSystem::current();
    if (hwnd != 0 && system.window(hwnd) == nullptr) return FALSE;
    MSG message{};
    message.hwnd = hwnd;
    message.message = uMsg;
    message.wParam = wParam;
    message.lParam = lParam;
    system.post(message);
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) { WindowSystem::current().postQuit(nExitCode); }

BOOL WINAPI GetMessage(MSG FAR *lpmsg, HWND, UINT, UINT) {
    WindowSystem &system = WindowSystem::current();
    MSG message{};
    for (;;) {
        if (system.takePosted(message)) break;
        if (system.quitPending()) {
            message.message = WM_QUIT;
            message.wParam = static_cast<WPARAM>(system.takeQuit());
            break;
        }
        if (const HWND painting = system.windowNeedingPaint()) {
            message.hwnd = painting;
            message.message = WM_PAINT;
            break;
        }
        if (!system.presentation().waitForInput()) system.postQuit(exitCodeInputGone);
    }
    if (lpmsg != nullptr) *lpmsg = message;
    return message.message != WM_QUIT;
}

BOOL WINAPI TranslateMessage(const MSG FAR *lpmsg) {
    if (lpmsg == nullptr) return FALSE;
    if (lpmsg->message != WM_KEYDOWN && lpmsg->message != WM_SYSKEYDOWN) return FALSE;
    const char16_t character = input::keyCharacter(lpmsg->lParam);
    if (character == 0) return FALSE;
    // The character comes before anything else that waits, as the key's release does.
    MSG typed = *lpmsg;
    typed.message = lpmsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    typed.wParam = character;
    WindowSystem::current().postFront(typed);
    return TRUE;
}

LONG WINAPI DispatchMessage(const MSG FAR *lpmsg) {
    if (lpmsg == nullptr) return 0;
    WindowSystem::current().beginMessage();
    if (isKeyMessage(lpmsg->message) && handleDialogKey(*lpmsg)) return 0;
    return SendMessage(lpmsg->hwnd, lpmsg->message, lpmsg->wParam, lpmsg->lParam);
}

}  // extern "C"
