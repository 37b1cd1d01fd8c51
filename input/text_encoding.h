// The encoding of a text read whole: UTF-16 (a spreadsheet's "Unicode text"),
// told by its byte order mark or by its zero bytes, is turned into UTF-8,
// which the readers take. Rests on the C library's iconv and the whole text
// of an input (input/stream_input.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include "input/input.h"
#include "input/stream_input.h"

// ---- Records ------------------------------------------------------------

enum TextEncoding : uint8_t { Utf8Text = 0, Utf16LittleText = 1, Utf16BigText = 2 };

// ---- Operations ---------------------------------------------------------

// The encoding bytes[0..size) start in: UTF-16 with a byte order mark, or without one when every
// other byte of its start is zero (ASCII text in UTF-16); UTF-8 (or anything else) otherwise.
uint8_t EncodingOf(const char* bytes, size_t size);
// Replaces text's bytes (UTF-16 in encoding) by the same text in UTF-8, its byte order mark left out;
// status 0, or the failure: text that does not convert ("curview: NAME: UTF-16 text that does not
// convert; save it as UTF-8", status 2) or "Out of memory" (status 3). On a failure text is left empty.
InputResult DecodeUtf16Text(uint8_t encoding, const char* programName, const char* name, StreamText* text);
