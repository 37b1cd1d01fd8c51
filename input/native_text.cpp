// The native data file's text: the count line, its strict form, and the check
// that a text is a native file. Rests on the number grammar
// (input/number_grammar.h) and the line size of the data set (app/app.h).
#include "input/native_text.h"
#include <cstring>
#include "app/app.h"
#include "input/number_grammar.h"

// ---- Operations ---------------------------------------------------------

// True for the white space of the C locale: space, tab, line feed, vertical tab, form feed, carriage return.
static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

CountLine ReadCountLine(const char* line) {
    const char* p = line;
    while (IsSpace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    long magnitude = 0;
    for (; IsDecimalDigit(*p); ++p)
        if (magnitude <= CountCeiling)
            magnitude = magnitude * 10 + (*p - '0');
    CountLine count;
    count.Count = negative ? -magnitude : magnitude;
    count.Step = *p == ',' ? ReadNumber(p + 1).Value : 0.0f;
    return count;
}

bool IsStrictCountLine(const char* line, size_t length) {
    const char* c = line;
    while (*c == ' ' || *c == '\t')
        ++c;
    if (*c == '+' || *c == '-')
        ++c;
    if (!IsDecimalDigit(*c))
        return false;
    while (IsDecimalDigit(*c))
        ++c;
    while (*c == ' ' || *c == '\t')
        ++c;
    if (*c == ',') {
        NumberScan step = ReadNumberBefore(c + 1, line + length);
        if (step.End == c + 1)
            return false;
        c = step.End;
        while (*c == ' ' || *c == '\t')
            ++c;
    }
    return *c == '\0';
}

// Copies the line from begin to end into buffer as the loader's line buffer holds it: carriage returns
// dropped, at most DataLineSize - 1 characters, terminated.
static void CopyLoaderLine(const char* begin, const char* end, char (&buffer)[DataLineSize]) {
    size_t length = 0;
    for (const char* c = begin; c < end && length + 1 < sizeof buffer; ++c)
        if (*c != '\r')
            buffer[length++] = *c;
    buffer[length] = '\0';
}

bool LooksLikeNativeFile(const char* text, size_t size) {
    if (!text)
        return false;
    // The native file ends at a byte 26 and drops every carriage return.
    const void* stop = std::memchr(text, 26, size);
    const char* end = stop ? static_cast<const char*>(stop) : text + size;
    const char* p = text;
    const char* countLine = nullptr;
    const char* countEnd = nullptr;
    for (int line = 0; line < NativeHeaderLines; ++line) {
        if (p >= end)
            return false;
        const void* feed = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
        countLine = p;
        countEnd = lineEnd;
        p = feed ? lineEnd + 1 : end;
    }
    char buffer[DataLineSize];
    CopyLoaderLine(countLine, countEnd, buffer);
    const long count = ReadCountLine(buffer).Count;
    long lines = 0;
    while (p < end && lines <= MaxPoints) {
        const void* feed = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
        bool empty = true;
        for (const char* c = p; c < lineEnd; ++c)
            if (*c != '\r')
                empty = false;
        lines += !empty;
        p = feed ? lineEnd + 1 : end;
    }
    return count == lines;
}
