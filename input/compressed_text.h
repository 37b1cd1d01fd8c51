// Compressed text: gzip, xz and zstd data told by their first bytes, not by
// their names, and replaced by the text they hold, which is then read as any
// text is. Rests on zlib, liblzma and libzstd, and on the whole text of an
// input (input/stream_input.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include "input/input.h"
#include "input/stream_input.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t CompressionMagicBytes = 6;  // bytes at the start that tell every kind below

// ---- Records ------------------------------------------------------------

enum CompressionKind : uint8_t { NotCompressed = 0, GzipData = 1, XzData = 2, ZstdData = 3 };

// ---- Operations ---------------------------------------------------------

// The kind of compressed data that bytes[0..size) start with, NotCompressed for any other.
uint8_t CompressionOf(const char* bytes, size_t size);
// The name of a kind as messages say it: "gzip", "xz", "zstd".
const char* CompressionName(uint8_t kind);
// Replaces text's bytes (compressed data of kind) by the text they hold, at most
// DecompressedByteLimit bytes; status 0, or the failure: damaged or cut data
// ("curview: NAME: damaged gzip data", status 2), more text than that bound (status 2), or
// "Out of memory" (status 3). On a failure text is left empty. Nothing is written.
InputResult DecompressText(uint8_t kind, const char* programName, const char* name, StreamText* text);
