// A table field's class and value. A field not in quotes that ends before the
// text's end is read where it stands; any other is copied first. Rests on the
// number grammar (input/number_grammar.h), the gap value (app/series_gaps.h)
// and the line size of the data set (app/app.h).
#include "input/field_classes.h"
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

// textEnd is the end of the whole text: a field that ends before it is read where it stands,
// since the character after it (a delimiter, line end or quote) ends every number.
FieldClass ReadField(const FieldSpan& field, bool decimalComma, const char* textEnd, float* value) {
    if (field.Read) {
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
        if (number.End == end) {
            *value = number.Value;
            return NumberField;
        }
        return ClassOfNonNumber(begin, end);
    }
    // A copy, terminated, with doubled quotes as one and decimal commas as points.
    char buffer[FieldBufferSize];
    FieldSpan trimmed{begin, static_cast<size_t>(end - begin), field.Escaped, false, 0.0f};
    long length = CopyField(trimmed, buffer, sizeof buffer);
    if (length < 0)
        return TextField;  // too long to be a number
    if (decimalComma)
        for (char* c = buffer; c < buffer + length; ++c)
            if (*c == ',')
                *c = '.';
    NumberScan number = ReadNumber(buffer);
    if (number.End == buffer + length) {
        *value = number.Value;
        return NumberField;
    }
    return ClassOfNonNumber(begin, end);
}
