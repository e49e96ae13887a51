// The mnemonic of a control's or menu item's text: the letter after the
// first single '&' ("&&" is a '&' of its own), folded to lower case.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/text.h"

namespace platform {

constexpr char16_t mnemonicOf(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return foldCase(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

static_assert(mnemonicOf("by &name") == u'n');
static_assert(mnemonicOf("A&&B &C") == u'c');
static_assert(mnemonicOf("none&") == 0);

}  // namespace platform
