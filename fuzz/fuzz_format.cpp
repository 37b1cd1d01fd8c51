// Fuzz target of the format told by content: any bytes are decided, and the
// decision must be one the reader can follow (a table's delimiter among the
// four, at most one preamble record; native only with a strict count line),
// and the same for the same bytes; bytes that start as compressed data are
// undone, and what they hold is decided in turn. Rests on the format
// decision (input/format_decision.h), the compressed text
// (input/compressed_text.h) and the scaffolding of fuzz/fuzz_scaffold.h.
#include <cstdint>
#include <cstring>
#include "fuzz/fuzz_scaffold.h"
#include <cstdlib>
#include "input/compressed_text.h"
#include "input/format_decision.h"

// ---- Operations ---------------------------------------------------------

// Checks the decision on text[0..size).
static void CheckDecision(const char* text, size_t size) {
    const ContentDecision decision = DecideFormatByContent(text, size);
    if (decision.Verdict == ContentTable) {
        if (!std::memchr(",;\t ", decision.Delimiter, 4) || decision.Delimiter == 0)
            FuzzCheckFailed("format", "a table's delimiter is none of the four");
        if (decision.Preamble < 0 || decision.Preamble > 1)
            FuzzCheckFailed("format", "more than one preamble record");
        if (TableDelimiterOf(text, size) != decision.Delimiter)
            FuzzCheckFailed("format", "the delimiter differs from the decision's");
    } else if (decision.Verdict == ContentNative) {
        if (!HasStrictNativeHeader(text, size))
            FuzzCheckFailed("format", "native without a strict count line");
    } else if (decision.Verdict != ContentUndecided) {
        FuzzCheckFailed("format", "a verdict out of range");
    }
    const ContentDecision again = DecideFormatByContent(text, size);
    if (again.Verdict != decision.Verdict || again.Delimiter != decision.Delimiter)
        FuzzCheckFailed("format", "the same bytes decided otherwise");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    CheckDecision(text, size);
    const uint8_t kind = CompressionOf(text, size);
    if (kind == NotCompressed)
        return 0;
    StreamText compressed = {static_cast<char*>(std::malloc(size + 1)), size};
    if (!compressed.Bytes)
        return 0;
    std::memcpy(compressed.Bytes, text, size);
    compressed.Bytes[size] = '\0';
    InputResult result = DecompressText(kind, "curview", "fuzz", &compressed);
    if (result.Status == 0) {
        if (!compressed.Bytes || compressed.Bytes[compressed.Size] != '\0')
            FuzzCheckFailed("format", "undone text without its zero");
        CheckDecision(compressed.Bytes, compressed.Size);
    } else if (compressed.Bytes) {
        FuzzCheckFailed("format", "a failed undoing left text behind");
    }
    ReleaseStreamText(&compressed);
    return 0;
}
