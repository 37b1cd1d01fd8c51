// The native data file's text: the count line's grammar (its fifth line: the
// count, and directly after it a comma and the X step), read in one place by
// the native loader, by the check that a table's text is a native file, and so
// by following; its strict form, by which the format decision tells a native
// file's content; and that check. Rests on the number grammar.
#pragma once
#include <cstddef>

// ---- Constants ----------------------------------------------------------

constexpr int NativeHeaderLines = 5;     // title lines, names line and count line of a native file
constexpr long CountCeiling = 1000000;   // a count is held exactly up to this; larger ones are only "too large"

// ---- Records ------------------------------------------------------------

// What a count line says.
struct CountLine {
    long Count;  // the count, negative with a minus sign, beyond CountCeiling only some larger figure; 0
    float Step;  // the X step after a comma right after the digits, 0 when none (X read from each line)
};

// ---- Operations ---------------------------------------------------------

// Reads a count line as the native loader reads it (carriage returns already dropped): optional
// white space, an optional sign and digits, no digits giving 0; directly after the digits a comma
// and the X step, read with the number grammar.
CountLine ReadCountLine(const char* line);
// True when the count line, length characters with carriage returns dropped and terminated, is strictly
// one: an integer with an optional sign and blanks around it, optionally a comma and a number (the X
// step), and nothing else; the format decision tells a native file's content by it.
bool IsStrictCountLine(const char* line, size_t length);
// True when text begins with a native five-line header whose count line's count equals
// the number of non-empty lines after it (a native file named .csv keeps working). The text
// is taken as the native loader takes it: it ends at a byte 26, carriage returns are dropped.
bool LooksLikeNativeFile(const char* text, size_t size);
