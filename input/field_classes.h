// A table field's class and value: a number as the native grammar reads it
// (a comma for the point in tables split at semicolons), a missing value, a
// date or a time, or text. Rests on the table's records (table_records.h).
#pragma once
#include <cstdint>
#include "input/table_records.h"

// ---- Records ------------------------------------------------------------

// What a field holds, as far as choosing columns and counting gaps goes.
enum FieldClass : uint8_t { NumberField, MissingField, DateTimeField, TextField };

// ---- Operations ---------------------------------------------------------

// True when the text from begin to end is a date (2012-01-31, 2012/01/31), a date and a time
// (2012-01-31T10:00:00, 2012-01-31 10:00), or a time of day alone (10:00, 10:00:00.5).
bool IsDateOrTime(const char* begin, const char* end);
// Classes a field and reads its number: the native number grammar with white space around it;
// with decimalComma a comma stands for the decimal point. Value is GapValue unless a number.
// textEnd is the end of the whole text that holds the field.
FieldClass ReadField(const FieldSpan& field, bool decimalComma, const char* textEnd, float* value);
