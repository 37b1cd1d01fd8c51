// A table field's class and value. A field not in quotes that ends before the
// text's end is read where it stands; any other is copied first. Numbers with
// marks that group thousands are read once the plain grammar refuses them, or
// first where dots group them. Rests on the
// number grammar (input/number_grammar.h), the gap value (app/series_gaps.h)
// and the line size of the data set (app/app.h).
#include "input/field_classes.h"
#include <charconv>
#include <cstring>
#include "app/app.h"
#include "app/series_gaps.h"
#include "input/number_grammar.h"
#include "input/time_fields.h"

// ---- Constants ----------------------------------------------------------

constexpr int FieldBufferSize = DataLineSize;  // bytes of a number field copied, terminating zero included

// ---- Operations ---------------------------------------------------------

// c with an ASCII capital made small.
static char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the length characters at text equal word, letters of any case.
static bool EqualsIgnoringCase(const char* text, size_t length, const char* word) {
    size_t i = 0;
    for (; i < length && word[i] != '\0'; ++i)
        if (LowerCase(text[i]) != LowerCase(word[i]))
            return false;
    return i == length && word[i] == '\0';
}

// Passes count digits at p; false when one of them is not a digit or p reaches end first.
static bool ReadDigits(const char** p, const char* end, int count) {
    for (int i = 0; i < count; ++i, ++*p)
        if (*p >= end || !IsDigit(**p))
            return false;
    return true;
}

// Passes one or two digits at p; false when there is none.
static bool ReadOneOrTwoDigits(const char** p, const char* end) {
    if (!ReadDigits(p, end, 1))
        return false;
    if (*p < end && IsDigit(**p))
        ++*p;
    return true;
}

// Reads a time of day at p: hours, minutes, optional seconds with an optional fraction,
// and an optional zone (Z, or a sign with hours and optional minutes).
static bool ReadTimeOfDay(const char** p, const char* end) {
    if (!ReadOneOrTwoDigits(p, end) || *p >= end || **p != ':')
        return false;
    ++*p;
    if (!ReadDigits(p, end, 2))
        return false;
    if (*p < end && **p == ':') {
        ++*p;
        if (!ReadDigits(p, end, 2))
            return false;
        if (*p < end && (**p == '.' || **p == ',')) {
            ++*p;
            if (!ReadDigits(p, end, 1))
                return false;
            while (*p < end && IsDigit(**p))
                ++*p;
        }
    }
    if (*p < end && **p == 'Z') {
        ++*p;
    } else if (*p < end && (**p == '+' || **p == '-')) {
        ++*p;
        if (!ReadDigits(p, end, 2))
            return false;
        if (*p < end && **p == ':')
            ++*p;
        if (*p < end && IsDigit(**p) && !ReadDigits(p, end, 2))
            return false;
    }
    return true;
}

bool IsDateOrTime(const char* begin, const char* end) {
    const char* p = begin;
    if (end - begin >= 8 && ReadDigits(&p, end, 4) && p < end && (*p == '-' || *p == '/')) {
        char separator = *p++;
        if (!ReadOneOrTwoDigits(&p, end) || p >= end || *p != separator)
            return false;
        ++p;
        if (!ReadOneOrTwoDigits(&p, end))
            return false;
        if (p == end)
            return true;
        if (*p != 'T' && *p != ' ')
            return false;
        ++p;
        return ReadTimeOfDay(&p, end) && p == end;
    }
    p = begin;
    return ReadTimeOfDay(&p, end) && p == end;
}

// True for the fields that stand for a missing value: nan, NA (any case) and a lone minus.
static bool IsMissingMarker(const char* begin, size_t length) {
    return EqualsIgnoringCase(begin, length, "nan") || EqualsIgnoringCase(begin, length, "na") ||
           (length == 1 && *begin == '-');
}

// The class of a field that holds no number, white space around it trimmed.
static FieldClass ClassOfNonNumber(const char* begin, const char* end) {
    if (IsMissingMarker(begin, static_cast<size_t>(end - begin)))
        return MissingField;
    if (IsDateOrTime(begin, end) || ClassifyTimeField(begin, static_cast<size_t>(end - begin)) != 0)
        return DateTimeField;
    return TextField;
}

// The class of a number the grammar read from begin to end as value: a number, or one beyond the
// float range, which the grammar reads as 0 and a table draws as a gap.
// NOTE: tables only; the native files keep their rule that such a value is 0.
static FieldClass NumberOrHuge(float read, const char* begin, const char* end, float* value) {
    if (read == 0.0f && BeyondFloatRange(begin, end))
        return HugeField;
    *value = read;
    return NumberField;
}

bool BeyondFloatRange(const char* begin, const char* end) {
    constexpr long ExponentCap = 100000;  // exponents beyond it all tell the same
    const char* p = begin;
    while (p < end && IsWhiteSpace(*p))
        ++p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const char* digits = p;
    // The power of ten of the first digit that is not zero, one up: 1 for 1.5, -2 for 0.0015.
    long order = 0;
    bool significant = false;
    for (; p < end && IsDigit(*p); ++p)
        if (significant || *p != '0') {
            significant = true;
            ++order;
        }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p) {
            if (!significant && *p == '0')
                --order;
            else
                significant = true;
        }
    }
    if (!significant)
        return false;
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        for (; p < end && IsDigit(*p); ++p)
            if (exponent < ExponentCap)
                exponent = exponent * 10 + (*p - '0');
        exponent = negative ? -exponent : exponent;
    }
    // NOTE: a number too large for a float and one too small are both out of its range; only the first
    // stands at or above one.
    float value = 0.0f;
    return order + exponent > 0 && std::from_chars(digits, end, value, std::chars_format::general).ec ==
                                       std::errc::result_out_of_range;
}

bool ReadGroupedNumber(const char* begin, const char* end, char group, char decimal, float* value) {
    char plain[FieldBufferSize];
    size_t out = 0;
    const char* p = begin;
    if (p < end && (*p == '+' || *p == '-'))
        plain[out++] = *p++;
    const char* digits = p;
    while (p < end && IsDigit(*p) && p - digits < 4)
        plain[out++] = *p++;
    if (p == digits || p - digits > 3 || p >= end || *p != group)
        return false;
    while (p < end && *p == group) {
        ++p;
        for (int i = 0; i < 3; ++i, ++p) {
            if (p >= end || !IsDigit(*p) || out + 2 >= sizeof plain)
                return false;
            plain[out++] = *p;
        }
    }
    if (p < end && *p == decimal) {
        plain[out++] = '.';
        const char* fraction = ++p;
        for (; p < end && IsDigit(*p) && out + 1 < sizeof plain; ++p)
            plain[out++] = *p;
        if (p == fraction)
            return false;
    }
    if (p != end)
        return false;
    plain[out] = '\0';
    const NumberScan number = ReadNumber(plain);
    if (number.End != plain + out || (number.Value == 0.0f && BeyondFloatRange(plain, plain + out)))
        return false;
    *value = number.Value;
    return true;
}

// textEnd is the end of the whole text: a field that ends before it is read where it stands,
// since the character after it (a delimiter, line end or quote) ends every number.
FieldClass ReadField(const FieldSpan& field, bool decimalComma, const char* textEnd, float* value) {
    // NOTE: a number the splitter read holds no comma; with a decimal comma its dots may group thousands.
    if (field.Read && !(decimalComma && std::memchr(field.Begin, '.', field.Length))) {
        *value = field.Value;
        return NumberField;
    }
    *value = GapValue;
    const char* begin = field.Begin;
    const char* end = begin + field.Length;
    TrimWhiteSpace(&begin, &end);
    if (begin == end)
        return MissingField;
    if (!field.Escaped && !decimalComma && end < textEnd) {
        NumberScan number = ReadNumber(begin);
        if (number.End == end)
            return NumberOrHuge(number.Value, begin, end, value);
        if (ReadGroupedNumber(begin, end, ',', '.', value))
            return NumberField;
        return ClassOfNonNumber(begin, end);
    }
    // A copy, terminated, with doubled quotes as one and decimal commas as points.
    char buffer[FieldBufferSize];
    FieldSpan trimmed{begin, static_cast<size_t>(end - begin), field.Escaped, false, 0.0f};
    long length = CopyField(trimmed, buffer, sizeof buffer);
    if (length < 0)
        return TextField;  // too long to be a number
    const char* bufferEnd = buffer + length;
    if (ReadGroupedNumber(buffer, bufferEnd, decimalComma ? '.' : ',', decimalComma ? ',' : '.', value))
        return NumberField;
    if (decimalComma)
        for (char* c = buffer; c < buffer + length; ++c)
            if (*c == ',')
                *c = '.';
    NumberScan number = ReadNumber(buffer);
    if (number.End == bufferEnd)
        return NumberOrHuge(number.Value, buffer, bufferEnd, value);
    return ClassOfNonNumber(begin, end);
}
