// libFuzzer entry: a random sequence of list box messages, sent to a real
// list box and played on the plain model; every answer, the items, the
// selection and what the parent hears must agree.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/listbox.h"
#include "fuzz_input.h"
#include "host_window.h"
#include "listbox_model.h"

namespace {

using fuzzing::FuzzInput;
using fuzzing::ListBoxModel;

constexpr int listId = 7;
// Case 16 of Session::step derives the model's page size from this height, so the two change
// together.
constexpr int listHeight = 64;  // four rows of 16 pixels
// Letters of both cases, the bytes between 'Z' and 'a' (which show whether
// folding goes up or down), bytes above 0x7F that must not fold, tab, space.
constexpr std::string_view alphabet = "aAbBzZ_[`{~\xC9\xE9 \t";
// Short texts from a small alphabet make equal texts and shared prefixes common, which is what
// sorting and searching need. A text with its NUL takes at most 6 bytes, well inside the buffer of
// Session::getText.
constexpr std::size_t maxText = 5;

// Aborting makes libFuzzer report the input as a crash. Checks that have no two values to show
// pass 0 and 1, or a position, in their place.
[[noreturn]] void disagree(const char *what, long real, long model) {
    std::fprintf(stderr, "list box and model disagree: %s: list box %ld, model %ld\n", what, real, model);
    std::abort();
}

void expectEqual(const char *what, long real, long model) {
    if (real != model) disagree(what, real, model);
}

// Plays one input on a list box and on its model side by side. Each step reads an operation,
// applies it to both and compares the answers, then the notifications and the state, so a
// difference stops the run at the step where it first shows.
class Session {
public:
    Session(testing_support::HostWindow &host, bool sorted, bool notify)
        : host_(host), model_(sorted, notify) {
        DWORD style = LBS_HASSTRINGS | (sorted ? LBS_SORT : 0) | (notify ? LBS_NOTIFY : 0);
        list_ = host_.addListBox(listId, style, listHeight);
        if (list_ == 0) disagree("the list box was made", 0, 1);
        // Whatever the host heard up to now belongs to no step, and the first comparison must not
        // count it.
        host_.clearNotifications();
    }
    // The host outlives the session, so the window has to go here or list boxes would pile up from
    // input to input. Copying is ruled out because two sessions would destroy the same window.
    ~Session() { DestroyWindow(list_); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    void step(FuzzInput &in);
    void compareState();

private:
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessage(list_, message, wParam, lParam); }
    static LPARAM textParam(const std::string &text) { return reinterpret_cast<LPARAM>(text.c_str()); }

    // An index near the items most of the time, any 16-bit value now and then.
    int index(FuzzInput &in) {
        const std::uint8_t pick = in.byte();
        // Gives -1 up to count, so one place before the first item and one past the last are tried
        // too. With 3 items, pick 0 gives -1, pick 4 gives 3 and pick 5 gives -1 again. The + 2
        // also keeps the divisor above zero for an empty list.
        if (pick < 224) return pick % (model_.count() + 2) - 1;
        return static_cast<std::int16_t>(in.word());
    }
    std::string text(FuzzInput &in) { return in.text(alphabet, maxText); }

    void add(FuzzInput &in);
    void fill(FuzzInput &in);
    void getText(int at);
    void compareNotifications();

    testing_support::HostWindow &host_;
    ListBoxModel model_;
    HWND list_ = 0;
    bool filled_ = false;
};

void Session::add(FuzzInput &in) {
    const std::string t = text(in);
    // The list box has to go first, because the model is handed its answer and clears `placed`
    // when it cannot accept that as a place.
    const auto real = static_cast<int>(send(LB_ADDSTRING, 0, textParam(t)));
    bool placed = true;
    const int expected = model_.add(t, real, placed);
    if (!placed) disagree("LB_ADDSTRING gave no place in the list", real, model_.count());
    expectEqual("LB_ADDSTRING", real, expected);
}

// Empties the list and fills it with one text to a few items short of the
// limit, once per input.  Equal texts go after one another, so the model
// appends without walking the list for each.
void Session::fill(FuzzInput &in) {
    if (filled_) return;
    filled_ = true;
    // With 0 the list is exactly full and the next add meets the limit; with 1 or 2 it still takes
    // that many first.
    const int shortBy = in.byte() % 3;
    const std::string t = text(in);
    send(LB_RESETCONTENT, 0, 0);
    model_.reset();
    // Each new text equals all those before it, so it lands at the end even in a sorted list and
    // its index is i.
    for (int i = 0; i < ListBoxModel::maxItems - shortBy; ++i)
        expectEqual("LB_ADDSTRING while filling", send(LB_ADDSTRING, 0, textParam(t)), i);
    model_.appendEqual(t, ListBoxModel::maxItems - shortBy);
}

void Session::getText(int at) {
    char buffer[64];
    // The pattern byte is not in the alphabet, so any byte the list box writes can be told from an
    // untouched one.
    std::memset(buffer, 0xA5, sizeof buffer);
    const auto real = static_cast<int>(send(LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buffer)));
    std::string text;
    const int expected = model_.getText(at, text);
    expectEqual("LB_GETTEXT", real, expected);
    // A refused index must leave the whole buffer alone, so nothing counts as written. For "ab" it
    // is 3 bytes with the NUL, and bytes 3 to 63 must still hold the pattern.
    const std::size_t written = expected < 0 ? 0 : text.size() + 1;
    if (expected >= 0 && std::memcmp(buffer, text.c_str(), written) != 0) disagree("LB_GETTEXT's text", 0, 1);
    for (std::size_t i = written; i < sizeof buffer; ++i)
        if (static_cast<unsigned char>(buffer[i]) != 0xA5) disagree("LB_GETTEXT wrote past the text", long(i), 0);
}

void Session::step(FuzzInput &in) {
    const std::uint8_t op = in.byte() % 20;
    switch (op) {
    case 0:
    case 1: add(in); break;
    case 2: {
        // Index and text are read in statements of their own, here and in the other cases. As
        // arguments of one call their order would be up to the compiler, and the same input could
        // mean different operations.
        const int at = index(in);
        const std::string t = text(in);
        expectEqual("LB_INSERTSTRING", send(LB_INSERTSTRING, static_cast<WPARAM>(at), textParam(t)),
                    model_.insert(at, t));
        break;
    }
    case 3: {
        const int at = index(in);
        expectEqual("LB_DELETESTRING", send(LB_DELETESTRING, static_cast<WPARAM>(at), 0), model_.remove(at));
        break;
    }
    case 4:
        // Only one byte value in eight empties the list, so that it has time to grow between
        // resets.
        if (in.byte() % 8 == 0) {
            send(LB_RESETCONTENT, 0, 0);
            model_.reset();
        }
        break;
    case 5: getText(index(in)); break;
    case 6: {
        const int at = index(in);
        expectEqual("LB_GETTEXTLEN", send(LB_GETTEXTLEN, static_cast<WPARAM>(at), 0), model_.getTextLength(at));
        break;
    }
    case 7: {
        const int at = index(in);
        const std::uint32_t value = in.dword();
        expectEqual("LB_SETITEMDATA", send(LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(value)),
                    model_.setData(at, value));
        break;
    }
    case 8: {
        const int at = index(in);
        expectEqual("LB_GETITEMDATA", send(LB_GETITEMDATA, static_cast<WPARAM>(at), 0), model_.getData(at));
        break;
    }
    case 9: {
        const int at = index(in);
        expectEqual("LB_SETCURSEL", send(LB_SETCURSEL, static_cast<WPARAM>(at), 0), model_.setSelection(at));
        break;
    }
    case 10: {
        const int at = index(in);
        const std::string t = text(in);
        expectEqual("LB_SELECTSTRING", send(LB_SELECTSTRING, static_cast<WPARAM>(at), textParam(t)),
                    model_.selectString(at, t));
        break;
    }
    case 11:
    case 12: {
        const int at = index(in);
        const std::string t = text(in);
        expectEqual("LB_FINDSTRING", send(LB_FINDSTRING, static_cast<WPARAM>(at), textParam(t)),
                    model_.findString(at, t));
        break;
    }
    case 13:
    case 14: {
        const int at = index(in);
        // An exact search mostly for a text that is there, in another case.
        std::string t = text(in);
        // Random texts seldom match an item, so half of the byte values take one from the list.
        // Testing the count first avoids a remainder by zero. Only a to z are raised: "a\xE9"
        // becomes "A\xE9", as the high byte must not fold.
        if (model_.count() > 0 && in.byte() % 2 == 0) {
            t = model_.items()[static_cast<std::size_t>(in.word() % model_.count())].text;
            for (char &c : t)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        expectEqual("LB_FINDSTRINGEXACT", send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(at), textParam(t)),
                    model_.findExact(at, t));
        break;
    }
    case 15: {
        // A message without its text is refused and changes nothing.
        const UINT messages[] = {LB_ADDSTRING, LB_INSERTSTRING, LB_SELECTSTRING, LB_FINDSTRING, LB_FINDSTRINGEXACT};
        // The model is not called at all, so compareState below shows whether the refused message
        // changed anything.
        expectEqual("a message without its text", send(messages[in.byte() % 5], 0, 0), ListBoxModel::err);
        break;
    }
    case 16: {
        const int keys[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_LEFT};
        const int key = keys[in.byte() % 7];
        // The answer to a key is not compared; its effect shows in the selection and the
        // notifications checked after the switch.
        send(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        model_.key(key, listHeight / 16);
        break;
    }
    case 17: {
        // Going through unsigned char keeps 0xC9 at 201; a signed char would be widened to a huge
        // value.
        const unsigned character = static_cast<unsigned char>(alphabet[in.byte() % alphabet.size()]);
        send(WM_CHAR, static_cast<WPARAM>(character), 0);
        model_.character(character);
        break;
    }
    case 18:
        // Rare, as it costs as much as thousands of other steps.
        if (in.byte() == 0xF1) fill(in);
        break;
    default: expectEqual("LB_GETCURSEL", send(LB_GETCURSEL, 0, 0), model_.selection()); break;
    }
    compareNotifications();
    compareState();
}

void Session::compareNotifications() {
    std::vector<int> real;
    // Only what this list box sent counts. Both records are emptied on every call, so the codes
    // compared are those since the last one.
    for (const testing_support::Notification &n : host_.notifications())
        if (n.from == list_) real.push_back(n.code);
    host_.clearNotifications();
    const std::vector<int> expected = model_.takeNotifications();
    // The sizes must be settled first: a difference ends the program here, so expected[i] below
    // stays in range.
    expectEqual("notifications to the parent", static_cast<long>(real.size()), static_cast<long>(expected.size()));
    for (std::size_t i = 0; i < real.size(); ++i) expectEqual("notification code", real[i], expected[i]);
}

void Session::compareState() {
    const std::optional<platform::ListBoxView> view = platform::ListBoxView::of(list_);
    if (!view) disagree("the list box has its state", 0, 1);
    expectEqual("LB_GETCOUNT", send(LB_GETCOUNT, 0, 0), model_.count());
    expectEqual("LB_GETCURSEL", send(LB_GETCURSEL, 0, 0), model_.selection());
    // Every item while the list is short; the ends and a middle one when long.
    const int n = model_.count();
    auto same = [&](int i) {
        const auto &mine = model_.items()[static_cast<std::size_t>(i)];
        if (view->text(i) != mine.text) disagree("the text of the item at", i, i);
        expectEqual("an item's data", send(LB_GETITEMDATA, static_cast<WPARAM>(i), 0), static_cast<LRESULT>(mine.data));
    };
    // This runs after every step, and a filled list would make a full walk far too slow. Beyond
    // 256 items three positions stand for the rest.
    if (n <= 256) {
        for (int i = 0; i < n; ++i) same(i);
    } else {
        same(0);
        same(n / 2);
        same(n - 1);
    }
    // The first row shown is an item (or 0).
    const int top = static_cast<int>(send(LB_GETTOPINDEX, 0, 0));
    // An empty list allows only 0; with 5 items the top may be 0 to 4.
    if (top < 0 || top > std::max(0, n - 1)) disagree("the top index lies in the list", top, n);
}

}  // namespace

// One host window serves all inputs, while list box and model are made anew for each. The first
// byte picks the style: bit 0 sorts, bit 1 notifies, so 3 gives both. Every step takes at least
// one byte, so the loop ends; a step cut short by the end of the input reads zeros.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static testing_support::HostWindow host;
    FuzzInput in({data, size});
    const std::uint8_t flags = in.byte();
    Session session(host, (flags & 1) != 0, (flags & 2) != 0);
    while (!in.done()) session.step(in);
    return 0;
}
