// How a control's shown text reads to assistive technology.  The text is
// already shown by the platform's rule (text.h); these only take out what
// is drawn rather than read.
#pragma once

#include <QString>

namespace platform::qt {

// The text without its mnemonic marker: "&List differences" reads
// "List differences", "&&" reads as "&".
QString withoutMnemonic(const QString &shown);

// The key the mnemonic gives, as assistive technology names keys: "Alt+L"
// for "&List differences"; empty when the text has none.
QString mnemonicShortcut(const QString &shown);

// A list row as read: each column break (a tab) becomes a gap of blanks,
// so the fields stay apart in speech and on a braille line.
QString withColumnGaps(const QString &shownRow);

}  // namespace platform::qt
