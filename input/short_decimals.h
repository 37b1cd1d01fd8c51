// Short decimal numbers read at once: an optional minus sign, digits and at
// most one point, whose digits (trailing zeros after the point aside) make a
// whole number up to 2^24 and that have at most ten digits after the point.
// Such a number is that whole number divided by a power of ten, both exact as
// floats, so one float division rounds it to the nearest float, as
// std::from_chars rounds it. Any other text is left to std::from_chars.
// Rests on nothing but the standard library.
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr uint64_t ShortDecimalLargest = uint64_t(1) << 24;  // the largest whole number read: exact as a float
constexpr int ShortDecimalPlacesMax = 10;                    // digits after the point at most: 10^10 is exact as a float
constexpr int ShortDecimalDigitsMax = 18;                    // digits gathered at most before the text is left alone

// ---- Operations ---------------------------------------------------------

// Reads the short decimal number at p (p < end) as std::from_chars<float> reads it: its end, the value in
// *value; null, with *value untouched, when the text at p is no such number (std::from_chars then reads it).
inline const char* ReadShortDecimal(const char* p, const char* end, float* value) {
    static constexpr float PowersOfTen[ShortDecimalPlacesMax + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t whole = 0;
    int digits = 0;
    int places = 0;
    for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++digits)
        whole = whole * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && *p == '.') {
        ++p;
        for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++places)
            whole = whole * 10 + static_cast<unsigned>(*p - '0');
        digits += places;
    }
    // No digit, an exponent that may follow, the end of the text or too many digits: from_chars decides.
    if (digits == 0 || digits > ShortDecimalDigitsMax || p >= end || *p == 'e' || *p == 'E')
        return nullptr;
    while (places > 0 && whole % 10 == 0) {
        whole /= 10;
        --places;
    }
    if (whole > ShortDecimalLargest || places > ShortDecimalPlacesMax)
        return nullptr;
    const float magnitude = static_cast<float>(whole) / PowersOfTen[places];
    *value = negative ? -magnitude : magnitude;
    return p;
}
