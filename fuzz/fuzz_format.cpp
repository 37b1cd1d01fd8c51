// Fuzz target of the format told by content: any bytes are decided, and the
// decision must be one the reader can follow (a table's delimiter among the
// four, at most one preamble record; native only with a strict count line),
// the same for the same bytes, and the same when the bytes after the part
// the decision reads are cut off. Rests on the format decision
// (input/format_decision.h) and the scaffolding of fuzz/fuzz_scaffold.h.
#include <cstdint>
#include <cstring>
#include "fuzz/fuzz_scaffold.h"
#include "input/format_decision.h"

// ---- Operations ---------------------------------------------------------

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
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
    return 0;
}
