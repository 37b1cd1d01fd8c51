// Tick lists, exact decimal text and the spacing of centred labels.
#include "axes/tick_list.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The digits of |digits| as text into out (at least 20 bytes); returns their count.
int WriteMagnitude(int64_t digits, char* out) {
    uint64_t magnitude = digits < 0 ? uint64_t(0) - uint64_t(digits) : uint64_t(digits);
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    out[count] = '\0';
    return count;
}

// Drops the trailing zeros of the digits into the exponent, so that 2500e-3 reads 25e-1.
ExactDecimal Normalised(ExactDecimal number) {
    if (number.Digits == 0)
        return {0, 0};
    while (number.Digits % 10 == 0) {
        number.Digits /= 10;
        ++number.Exponent;
    }
    return number;
}

}  // namespace

void ClearTicks(TickList* list) {
    list->Count = 0;
    list->Bracket[0] = '\0';
}

bool AddTick(TickList* list, double value, double fraction, int axisPixels, const char* label) {
    if (list->Count >= TickCountMax)
        return false;
    Tick& tick = list->Ticks[list->Count++];
    tick.Value = value;
    tick.Micros = 0;
    tick.Fraction = fraction;
    tick.Pixel = int(std::lround(fraction * double(axisPixels > 1 ? axisPixels - 1 : 0)));
    std::snprintf(tick.Label, TickLabelSize, "%s", label);
    return true;
}

bool LabelsLeaveFreeCell(const TickList& list, int cellPixels) {
    if (cellPixels <= 0)
        return true;
    for (int i = 1; i < list.Count; ++i) {
        const Tick& left = list.Ticks[i - 1];
        const Tick& right = list.Ticks[i];
        const int leftWidth = int(std::strlen(left.Label)) * cellPixels;
        const int rightWidth = int(std::strlen(right.Label)) * cellPixels;
        const int leftEnd = left.Pixel - leftWidth / 2 + leftWidth;
        const int rightStart = right.Pixel - rightWidth / 2;
        if (rightStart - leftEnd < cellPixels)
            return false;
    }
    return true;
}

int WritePlainDecimal(ExactDecimal number, char* text, int size) {
    number = Normalised(number);
    char digits[24];
    const int count = WriteMagnitude(number.Digits, digits);
    char out[96];
    int length = 0;
    if (number.Digits < 0)
        out[length++] = '-';
    if (number.Exponent >= 0) {
        if (count + number.Exponent + 2 > int(sizeof out))
            return 0;
        std::memcpy(out + length, digits, size_t(count));
        length += count;
        for (int i = 0; i < number.Exponent; ++i)
            out[length++] = '0';
    } else {
        const int decimals = -number.Exponent;
        const int whole = count - decimals;  // digits before the point, <= 0 for a value below one
        if (decimals + 4 > int(sizeof out))
            return 0;
        if (whole > 0) {
            std::memcpy(out + length, digits, size_t(whole));
            length += whole;
        } else {
            out[length++] = '0';
        }
        out[length++] = '.';
        for (int i = whole; i < 0; ++i)
            out[length++] = '0';
        const int from = whole > 0 ? whole : 0;
        std::memcpy(out + length, digits + from, size_t(count - from));
        length += count - from;
    }
    if (length + 1 > size)
        return 0;
    std::memcpy(text, out, size_t(length));
    text[length] = '\0';
    return length;
}

int WriteScientificDecimal(ExactDecimal number, char* text, int size) {
    number = Normalised(number);
    char digits[24];
    const int count = WriteMagnitude(number.Digits, digits);
    const int power = number.Exponent + count - 1;
    char out[64];
    int length = 0;
    if (number.Digits < 0)
        out[length++] = '-';
    out[length++] = digits[0];
    if (count > 1) {
        out[length++] = '.';
        std::memcpy(out + length, digits + 1, size_t(count - 1));
        length += count - 1;
    }
    length += std::snprintf(out + length, sizeof out - size_t(length), "e%d", power);
    if (length + 1 > size)
        return 0;
    std::memcpy(text, out, size_t(length) + 1);
    return length;
}

double DecimalValue(ExactDecimal number) {
    char text[48];
    std::snprintf(text, sizeof text, "%llde%d", static_cast<long long>(number.Digits), number.Exponent);
    return std::strtod(text, nullptr);
}
