// Records and fields of a table held in memory: the cursor that splits the
// text into records (fields in double quotes may hold delimiters, doubled
// quotes and line breaks; a quote that never closes ends its field at its
// line's end), the lines that hold no record, the byte order mark,
// the choice of a csv text's delimiter and the text of a field. Rests on
// nothing but the standard library.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// ---- Constants ----------------------------------------------------------

constexpr int MaxTableColumns = 1000;  // columns of a table read at most; fields beyond are ignored

// ---- Records ------------------------------------------------------------

// One field of a record as it stands in the text.
struct FieldSpan {
    const char* Begin;  // first character, after an opening quote; never null
    size_t Length;      // characters up to the end or the closing quote, 0
    bool Escaped;       // true when a doubled quote in it stands for one quote, false
    bool Read;          // true when the splitter has read the field as a number, Value, false
    float Value;        // that number, 0
};

// Where the record splitter stands in the text, and how it splits.
struct TableCursor {
    const char* Next;  // the first character not yet read
    const char* End;   // one past the last character of the text
    char Delimiter;    // ',', ';' or '\t'; 0 for runs of blanks
    bool Stops[256];   // true for the characters that end a field not in quotes, after SetDelimiter
    long PassedOver;   // fields passed over beyond MaxTableColumns in the records read, 0
    const char* UnclosedQuote = nullptr;  // the first opening quote read that is not closed (see ReadRecord), null
    long UnclosedLines = 0;               // the lines after its own that it would have taken in, 0
    long UnclosedQuotes = 0;              // opening quotes read that are not closed, 0
    bool QuoteToEnd = false;              // true when one of them runs to the end of a text ending in a line feed
};

// ---- Operations ---------------------------------------------------------

// True for the blanks that separate the fields of a blank-separated table.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// True for the white space of the C locale, as the number grammar skips it.
inline bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// True for the ten decimal digits.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Moves begin and end inward past white space on both sides.
inline void TrimWhiteSpace(const char** begin, const char** end) {
    while (*begin < *end && IsWhiteSpace(**begin))
        ++*begin;
    while (*end > *begin && IsWhiteSpace((*end)[-1]))
        --*end;
}
// True when the text at p begins as a number that the grammar and from_chars read alike: a digit, or a point
// or a minus sign and then a digit or a point (which leaves out inf and nan).
inline bool StartsPlainNumber(const char* p, const char* end) {
    if (p < end && *p == '-')
        ++p;
    return p < end && (IsDigit(*p) || *p == '.');
}

// The first byte of text after a UTF-8 byte order mark, text itself when it has none.
const char* PastByteOrderMark(const char* text, size_t size);
// The first byte at or after p, before end, that starts a line holding a record: empty lines, lines of
// blanks (and carriage returns) and lines starting with '#' are passed; end when no such line follows.
const char* PastLinesWithoutRecord(const char* p, const char* end);
// The end of the first line of text that holds a record, its line feed included, a byte order mark and
// the lines without a record before it passed; size when there is none or it has no line feed.
size_t FirstRecordLineEnd(const char* text, size_t size);
// Sets the delimiter of cursor and the characters that end a field not in quotes.
void SetDelimiter(TableCursor* cursor, char delimiter);
// Reads the next record into fields, at least one field; false when the text holds no more. A field whose
// opening quote is not closed, because the text ends first or because its closing quote after a line
// break is followed by other than a delimiter or a line end, ends at its line's end instead.
bool ReadRecord(TableCursor* cursor, std::vector<FieldSpan>* fields);
// The delimiter of a csv text whose first record starts at text: ';' when that record holds a
// semicolon outside quotes and either more semicolons than commas or only commas between two
// digits (decimal commas); ',' otherwise.
char ChooseCsvDelimiter(const char* text, const char* end);
// True when the delimiter ChooseCsvDelimiter chose for the text at text cannot change with more text
// after end: its scan, which turns at every quote, met a line end outside quotes.
bool DelimiterChoiceSettled(const char* text, const char* end);
// True when the records cursor has read opened a quote that never closes in a text that ends in a
// line feed, so that more text would go on in its field.
bool QuoteRunsToEnd(const TableCursor& cursor);
// True when the records from cursor on end at its end outside quotes.
bool EndsOutsideQuotes(TableCursor cursor);
// True when every quote that opens a field in the records from cursor on is closed (see ReadRecord).
bool QuotesAllClose(TableCursor cursor);
// The line (1 the first) of text where the character at p stands.
long LineOf(const char* text, const char* p);
// Copies the characters of field into buffer, a doubled quote as one; returns the length copied,
// or -1 when it does not fit in size - 1 characters. The copy is terminated by a zero.
long CopyField(const FieldSpan& field, char* buffer, size_t size);
// A column name from a header field: without its quotes, white space around it trimmed,
// control characters as blanks.
std::string ColumnName(const FieldSpan& field);
