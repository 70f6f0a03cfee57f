#pragma once

#include <QString>

// The longest caller's display name the phone shows, in characters; a longer one is cut with "…".
inline constexpr qsizetype kCallerNameShownLength = 40;

// A caller's display name as the phone shows it: the far end writes it, so it is made plain, one-line
// text. Control and format characters (direction overrides and isolates, zero-width characters) are
// dropped so that no name can turn the number beside it around or hide in it; runs of white space
// become one space; the ends are trimmed and the name bounded to kCallerNameShownLength. Markup stays
// as written: it is shown as text, never read.
QString shownCallerName(const QString& displayName);
