// The number grammar of the data file: the longest prefix of a text that is a
// number, rounded to a float. The native loader reads every value with it, and
// the table reader reads its fields with it. Rests on nothing but the standard library.
#pragma once

// ---- Records ------------------------------------------------------------

// What the number grammar found at the start of a text.
struct NumberScan {
    float Value;      // the prefix rounded to the nearest float; 0 when none or too large
    const char* End;  // first character after the prefix; the text itself when none
};

// ---- Operations ---------------------------------------------------------

// Reads the longest prefix of text that is a number: optional white space, an optional sign,
// digits with at most one decimal point and at least one digit, and an exponent when complete.
NumberScan ReadNumber(const char* text);
// ReadNumber of a text whose terminating zero stands at end: the same value and end, the
// common number read with one conversion.
NumberScan ReadNumberBefore(const char* text, const char* end);
