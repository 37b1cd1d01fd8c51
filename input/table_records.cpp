// Records and fields of a table held in memory: the text split into records
// at its delimiter or at runs of blanks, fields in double quotes read to their
// closing quote, a field that is a plain number read as the text is split.
// Rests on the short decimals (input/short_decimals.h) and from_chars.
#include "input/table_records.h"
#include <charconv>
#include <cstring>
#include "input/short_decimals.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* Utf8ByteOrderMark = "\xEF\xBB\xBF";  // skipped at the start of a table

// ---- Operations ---------------------------------------------------------

const char* PastByteOrderMark(const char* text, size_t size) {
    return size >= 3 && std::memcmp(text, Utf8ByteOrderMark, 3) == 0 ? text + 3 : text;
}

const char* PastLinesWithoutRecord(const char* p, const char* end) {
    while (p < end) {
        const char* q = p;
        while (q < end && (IsBlank(*q) || *q == '\r'))
            ++q;
        bool comment = q == p && q < end && *q == '#';
        if (!comment && q < end && *q != '\n')
            break;
        const char* lineEnd = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
        p = lineEnd ? lineEnd + 1 : end;
    }
    return p;
}

size_t FirstRecordLineEnd(const char* text, size_t size) {
    if (!text)
        return 0;
    const char* end = text + size;
    const char* record = PastLinesWithoutRecord(PastByteOrderMark(text, size), end);
    const void* feed = record < end ? std::memchr(record, '\n', static_cast<size_t>(end - record)) : nullptr;
    return feed ? static_cast<size_t>(static_cast<const char*>(feed) - text) + 1 : size;
}

// Skips lines that hold no record: empty lines, lines of blanks and lines starting with '#'.
static void SkipLinesWithoutRecord(TableCursor* cursor) {
    cursor->Next = PastLinesWithoutRecord(cursor->Next, cursor->End);
}

// The count of line feeds from begin to end.
static long LineFeedsIn(const char* begin, const char* end) {
    long feeds = 0;
    for (const char* p = begin; p < end; ++p)
        feeds += *p == '\n';
    return feeds;
}

// True when the closing quote at p ends its field as a field's quote does: the text's end, a delimiter
// or a line end after it, blanks between them allowed.
static bool ClosesField(const TableCursor* cursor, const char* p) {
    const char* q = p + 1;
    while (q < cursor->End && IsBlank(*q))
        ++q;
    return q >= cursor->End || *q == '\n' || *q == '\r' || cursor->Delimiter == 0 || *q == cursor->Delimiter;
}

// Reads a field in double quotes, cursor on the opening quote: up to the closing quote, a doubled
// quote standing for one; characters between the closing quote and the next delimiter are dropped.
// A quote that is not closed (see ReadRecord) ends its field at its line's end, kept in the cursor.
// NOTE: a field holds line breaks only when its quote closes as a field's does: one stray quote would
// otherwise take in the lines after it, which are the table's rows as written.
static FieldSpan ReadQuotedField(TableCursor* cursor) {
    const char* p = cursor->Next + 1;
    FieldSpan field{p, 0, false, false, 0.0f};
    while (p < cursor->End) {
        if (*p == '"') {
            if (p + 1 < cursor->End && p[1] == '"') {
                field.Escaped = true;
                p += 2;
                continue;
            }
            break;
        }
        ++p;
    }
    const char* lineEnd = field.Begin;
    while (lineEnd < p && *lineEnd != '\n' && *lineEnd != '\r')
        ++lineEnd;
    if (lineEnd < p && (p == cursor->End || !ClosesField(cursor, p))) {
        // The lines after its own it would take in: to the closing quote's, or to the text's end.
        long lines = LineFeedsIn(lineEnd, p);
        if (p == cursor->End)
            lines += cursor->End[-1] != '\n' ? 0 : -1;
        if (!cursor->UnclosedQuote) {
            cursor->UnclosedQuote = cursor->Next;
            cursor->UnclosedLines = lines;
        }
        ++cursor->UnclosedQuotes;
        cursor->QuoteToEnd = cursor->QuoteToEnd || (p == cursor->End && cursor->End[-1] == '\n');
        field.Length = static_cast<size_t>(lineEnd - field.Begin);
        cursor->Next = lineEnd;
        return field;
    }
    if (p == cursor->End && !cursor->UnclosedQuote)
        cursor->UnclosedQuote = cursor->Next;  // on its last line: it takes in no line
    field.Length = static_cast<size_t>(p - field.Begin);
    if (p < cursor->End)
        ++p;
    while (p < cursor->End && *p != '\n' && *p != '\r' &&
           (cursor->Delimiter == 0 ? !IsBlank(*p) : *p != cursor->Delimiter))
        ++p;
    cursor->Next = p;
    return field;
}

void SetDelimiter(TableCursor* cursor, char delimiter) {
    cursor->Delimiter = delimiter;
    for (bool& stop : cursor->Stops)
        stop = false;
    cursor->Stops[static_cast<unsigned char>('\n')] = cursor->Stops[static_cast<unsigned char>('\r')] = true;
    if (delimiter == 0)
        cursor->Stops[static_cast<unsigned char>(' ')] = cursor->Stops[static_cast<unsigned char>('\t')] = true;
    else
        cursor->Stops[static_cast<unsigned char>(delimiter)] = true;
}

// Reads a field not in quotes: up to the delimiter or the end of the line.
static FieldSpan ReadPlainField(TableCursor* cursor) {
    const char* p = cursor->Next;
    const char* end = cursor->End;
    const bool* stops = cursor->Stops;
    if (StartsPlainNumber(p, end)) {
        // A field that is a plain number and nothing else, ended by a delimiter or a line end, is read at
        // once. NOTE: as the number grammar reads it: what it does not take (a plus sign, a number too
        // large or too small for a float, a field at the very end of the text) is read by ReadField.
        float value = 0.0f;
        const char* after = ReadShortDecimal(p, end, &value);
        if (!after) {
            const std::from_chars_result number = std::from_chars(p, end, value);
            after = number.ec == std::errc() ? number.ptr : nullptr;
        }
        if (after && after < end && stops[static_cast<unsigned char>(*after)]) {
            cursor->Next = after;
            return FieldSpan{p, static_cast<size_t>(after - p), false, true, value};
        }
    }
    while (p < end && !stops[static_cast<unsigned char>(*p)])
        ++p;
    FieldSpan field{cursor->Next, static_cast<size_t>(p - cursor->Next), false, false, 0.0f};
    cursor->Next = p;
    return field;
}

// True when cursor stands at the end of a line or of the text; passes over the line end.
static bool PassLineEnd(TableCursor* cursor) {
    const char* p = cursor->Next;
    if (p >= cursor->End)
        return true;
    if (*p == '\r') {
        ++p;
        if (p < cursor->End && *p == '\n')
            ++p;
        cursor->Next = p;
        return true;
    }
    if (*p == '\n') {
        cursor->Next = p + 1;
        return true;
    }
    return false;
}

// Reads the fields of one record into fields, cursor at its first character; fields beyond
// the most columns a table may have are passed over.
static void ReadFields(TableCursor* cursor, std::vector<FieldSpan>* fields) {
    for (;;) {
        if (cursor->Delimiter == 0) {
            while (cursor->Next < cursor->End && IsBlank(*cursor->Next))
                ++cursor->Next;
            if (PassLineEnd(cursor))
                return;
        } else {
            // Blanks before an opening quote are passed over; otherwise they belong to the field.
            const char* q = cursor->Next;
            while (q < cursor->End && *q == ' ')
                ++q;
            if (q != cursor->Next && q < cursor->End && *q == '"')
                cursor->Next = q;
        }
        bool quoted = cursor->Next < cursor->End && *cursor->Next == '"';
        FieldSpan field = quoted ? ReadQuotedField(cursor) : ReadPlainField(cursor);
        if (fields->size() < static_cast<size_t>(MaxTableColumns))
            fields->push_back(field);
        else
            ++cursor->PassedOver;
        if (PassLineEnd(cursor))
            return;
        if (cursor->Delimiter != 0)
            ++cursor->Next;  // the delimiter
    }
}

bool ReadRecord(TableCursor* cursor, std::vector<FieldSpan>* fields) {
    do {
        fields->clear();
        SkipLinesWithoutRecord(cursor);
        if (cursor->Next >= cursor->End)
            return false;
        ReadFields(cursor, fields);
    } while (fields->empty());
    return true;
}

char ChooseCsvDelimiter(const char* text, const char* end) {
    long semicolons = 0;
    long commas = 0;
    bool onlyDecimalCommas = true;
    bool inQuotes = false;
    for (const char* p = text; p < end; ++p) {
        char c = *p;
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            continue;
        } else if (c == '\n' || c == '\r') {
            break;
        } else if (c == ';') {
            ++semicolons;
        } else if (c == ',') {
            ++commas;
            if (!(p > text && IsDigit(p[-1]) && p + 1 < end && IsDigit(p[1])))
                onlyDecimalCommas = false;
        }
    }
    return semicolons > 0 && (semicolons > commas || onlyDecimalCommas) ? ';' : ',';
}

bool DelimiterChoiceSettled(const char* text, const char* end) {
    bool inQuotes = false;
    for (const char* p = text; p < end; ++p) {
        if (*p == '"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (*p == '\n' || *p == '\r'))
            return true;
    }
    return false;
}

bool QuoteRunsToEnd(const TableCursor& cursor) { return cursor.QuoteToEnd; }

bool EndsOutsideQuotes(TableCursor cursor) {
    std::vector<FieldSpan> fields;
    cursor.QuoteToEnd = false;
    while (ReadRecord(&cursor, &fields)) {
    }
    return !QuoteRunsToEnd(cursor);
}

bool QuotesAllClose(TableCursor cursor) {
    std::vector<FieldSpan> fields;
    cursor.UnclosedQuotes = 0;
    while (ReadRecord(&cursor, &fields)) {
    }
    return cursor.UnclosedQuotes == 0;
}

long LineOf(const char* text, const char* p) { return 1 + LineFeedsIn(text, p); }

long CopyField(const FieldSpan& field, char* buffer, size_t size) {
    if (!field.Escaped) {
        if (field.Length + 1 > size)
            return -1;
        std::memcpy(buffer, field.Begin, field.Length);
        buffer[field.Length] = '\0';
        return static_cast<long>(field.Length);
    }
    size_t out = 0;
    for (size_t i = 0; i < field.Length; ++i) {
        char c = field.Begin[i];
        if (field.Escaped && c == '"' && i + 1 < field.Length && field.Begin[i + 1] == '"')
            ++i;
        if (out + 1 >= size)
            return -1;
        buffer[out++] = c;
    }
    buffer[out] = '\0';
    return static_cast<long>(out);
}

// The text of field, a doubled quote as one.
static std::string FieldText(const FieldSpan& field) {
    std::string text;
    text.reserve(field.Length);
    for (size_t i = 0; i < field.Length; ++i) {
        char c = field.Begin[i];
        if (field.Escaped && c == '"' && i + 1 < field.Length && field.Begin[i + 1] == '"')
            ++i;
        text.push_back(c);
    }
    return text;
}

std::string ColumnName(const FieldSpan& field) {
    std::string text = FieldText(field);
    const char* begin = text.data();
    const char* end = begin + text.size();
    TrimWhiteSpace(&begin, &end);
    std::string name(begin, end);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return name;
}
