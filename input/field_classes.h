// A table field's class and value: a number as the native grammar reads it
// (a comma for the point in the columns of a table split at semicolons that
// write it so), a number written with marks that group its thousands, a number
// beyond the float range, a missing value, a date or a time, or text. Rests on
// the table's records (table_records.h).
#pragma once
#include <cstdint>
#include "input/table_records.h"

// ---- Records ------------------------------------------------------------

// What a field holds, as far as choosing columns and counting gaps goes.
// HugeField: a number whose magnitude lies beyond the float range (1e39), drawn as a gap.
enum FieldClass : uint8_t { NumberField, MissingField, DateTimeField, TextField, HugeField };

// ---- Operations ---------------------------------------------------------

// True when the text from begin to end is a date (2012-01-31, 2012/01/31), a date and a time
// (2012-01-31T10:00:00, 2012-01-31 10:00), or a time of day alone (10:00, 10:00:00.5).
bool IsDateOrTime(const char* begin, const char* end);
// Classes a field and reads its number: the native number grammar with white space around it, or
// a number whose thousands are grouped (1,234.5); with decimalComma a comma stands for the decimal
// point and dots group thousands (1.234,5). Value is GapValue unless a number in the float range.
// textEnd is the end of the whole text that holds the field.
FieldClass ReadField(const FieldSpan& field, bool decimalComma, const char* textEnd, float* value);
// Reads the text from begin to end as a number whose thousands are grouped by group, a sign first
// when it has one, and decimal for the decimal mark: 1 to 3 digits, at least one group of a mark and
// 3 digits, then the decimal mark and digits when it has a fraction. False when it is no such number.
bool ReadGroupedNumber(const char* begin, const char* end, char group, char decimal, float* value);
// True when the number the grammar reads from begin to end rounds beyond the float range (1e39, -1e39).
bool BeyondFloatRange(const char* begin, const char* end);
