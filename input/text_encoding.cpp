// UTF-16 text turned into UTF-8 by iconv, in one pass into a block of at
// most three bytes per UTF-16 unit (a unit never gives more in UTF-8). Rests
// on the C library's iconv.
#include "input/text_encoding.h"
#include <iconv.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t ZeroProbeBytes = 64;  // bytes of the start looked at for the zeros of UTF-16 without a mark

// ---- Operations ---------------------------------------------------------

uint8_t EncodingOf(const char* bytes, size_t size) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return Utf16LittleText;
    if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return Utf16BigText;
    // Without a mark: ASCII in UTF-16 has every other byte zero, at the odd places (little end first)
    // or at the even ones.
    const size_t probe = size < ZeroProbeBytes ? size & ~size_t(1) : ZeroProbeBytes;
    if (probe < 4)
        return Utf8Text;
    bool oddZero = true, evenZero = true;
    for (size_t i = 0; i < probe; i += 2) {
        evenZero = evenZero && b[i] == 0 && b[i + 1] != 0;
        oddZero = oddZero && b[i + 1] == 0 && b[i] != 0;
    }
    return oddZero ? uint8_t(Utf16LittleText) : evenZero ? uint8_t(Utf16BigText) : uint8_t(Utf8Text);
}

InputResult DecodeUtf16Text(uint8_t encoding, const char* programName, const char* name, StreamText* text) {
    const bool little = encoding == Utf16LittleText;
    size_t skip = 0;
    if (text->Size >= 2) {
        const auto* b = reinterpret_cast<const unsigned char*>(text->Bytes);
        if ((little && b[0] == 0xFF && b[1] == 0xFE) || (!little && b[0] == 0xFE && b[1] == 0xFF))
            skip = 2;
    }
    const std::string refusal = std::string(programName) + ": " + name +
                                ": UTF-16 text that does not convert; save it as UTF-8\n";
    iconv_t converter = iconv_open("UTF-8", little ? "UTF-16LE" : "UTF-16BE");
    if (converter == iconv_t(-1)) {
        ReleaseStreamText(text);
        return InputFailure(CannotOpenStatus, refusal, true);
    }
    size_t inLeft = (text->Size - skip) & ~size_t(1);
    const size_t capacity = inLeft / 2 * 3 + 1;
    char* out = static_cast<char*>(std::malloc(capacity));
    if (!out) {
        iconv_close(converter);
        ReleaseStreamText(text);
        return NoMemoryFailure();
    }
    char* in = text->Bytes + skip;
    char* next = out;
    size_t outLeft = capacity - 1;
    const size_t done = iconv(converter, &in, &inLeft, &next, &outLeft);
    iconv_close(converter);
    const bool clean = done != size_t(-1) && inLeft == 0;
    ReleaseStreamText(text);
    if (!clean) {
        std::free(out);
        return InputFailure(CannotOpenStatus, refusal, true);
    }
    *next = '\0';
    *text = StreamText{out, size_t(next - out)};
    return InputResult{};
}
