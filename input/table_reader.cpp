// The table reader: records split from text held in memory (fields in double
// quotes may hold delimiters, doubled quotes and line breaks), a header row or
// none, each column classed as numbers, dates or text, the X and Y columns
// chosen, and the DataSet filled with a gap wherever a Y field holds no number;
// at the end, lines appended to a table's text read with the plan of its load.
// The data rows are read with a plan of the columns kept (X and the series),
// a long text in pieces that the cores share out, each piece into arrays of
// its own that are then handed to the long table or copied into it.
// Rests on the data set and the full scale (app/app.h), the loader's number
// grammar (input/number_grammar.h) and short decimals (input/short_decimals.h),
// gaps (app/series_gaps.h), the long table and the big arrays, the cores
// shared out (longdata/side_by_side.h), the far heap, the console and the process
// ending.
#include "input/table_reader.h"
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>
#include "app/app.h"
#include "longdata/big_arrays.h"
#include "longdata/long_table.h"
#include "input/number_grammar.h"
#include "app/series_gaps.h"
#include "input/short_decimals.h"
#include "longdata/side_by_side.h"
#include "platform/console.h"
#include "platform/far_heap.h"
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr int MaxTableColumns = 1000;          // columns of a table read at most; fields beyond are ignored
constexpr int FieldBufferSize = DataLineSize;  // bytes of a number field copied, terminating zero included
constexpr int RowNumberColumn = -1;            // the X "column" of -x 0: the row number 0, 1, 2...
constexpr int NativeHeaderLines = 5;           // title lines, names line and count line of a native file
constexpr int ListedColumnLimit = 12;          // names listed in a report of columns left out
constexpr int SpareKeptColumns = 2;           // columns kept beyond six while the Y columns are still to be chosen
constexpr const char* Utf8ByteOrderMark = "\xEF\xBB\xBF";  // skipped at the start of a table

// ---- Records ------------------------------------------------------------

// What a field holds, as far as choosing columns and counting gaps goes.
enum FieldClass : uint8_t { NumberField, MissingField, DateTimeField, TextField };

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
};

// The whole table as read: column names, counts and the values of the rows that became points.
struct TableRecord {
    int Columns = 0;                    // columns of the first record, at most MaxTableColumns
    std::vector<std::string> Names;     // name of each column: the header field or "column N"
    std::vector<ColumnCounts> Counts;   // one per column
    size_t Points = 0;                  // data rows that became points
    long SkippedRows = 0;               // data rows left out for their X
    long UnreadColumns = 0;             // columns of the first record beyond MaxTableColumns
};

// Which columns of a table's data rows are kept as values, and which of them is X: the plan rows are read with.
struct ColumnPlan {
    int Columns = 0;            // columns of the first record, at most MaxTableColumns
    int XColumn = 0;            // the X column, RowNumberColumn for the row number
    bool DecimalComma = false;  // true when a comma stands for the decimal point (tables split at semicolons)
    std::vector<int> Kept;      // the columns kept, in column order; X among them unless the row number
    std::vector<int> SlotOf;    // for each column its index in Kept, -1 when it is not kept
};

// What the fields of one column held that is not a number, in the data rows of a range of the text.
struct ColumnExceptions {
    long Missing;       // missing fields (empty, nan, NA, a lone minus), 0
    long Dates;         // dates or times, 0
    long Texts;         // other fields that are not numbers, 0
    long PointMissing;  // missing fields in rows that became points, 0
    long PointOther;    // text, date or time fields in rows that became points, 0
};

// An array of floats from the big arrays, owned: released with the record unless handed on.
struct BigFloats {
    float* Data = nullptr;  // the array, null
    size_t Count = 0;       // floats it has room for, 0
    BigFloats() = default;
    BigFloats(const BigFloats&) = delete;
    BigFloats& operator=(const BigFloats&) = delete;
    BigFloats(BigFloats&& other) noexcept : Data(other.Data), Count(other.Count) { other.Data = nullptr; }
    BigFloats& operator=(BigFloats&& other) noexcept {
        std::swap(Data, other.Data);
        std::swap(Count, other.Count);
        return *this;
    }
    ~BigFloats() { BigFree(Data, Count * sizeof(float)); }
};

// The data rows of a range of the text as read with a column plan. The numbers of each column follow
// from the rows that reach it, less its exceptions, so that only fields that are no number are counted.
struct RowsRead {
    std::vector<ColumnExceptions> Exceptions;      // one per column of the plan
    std::vector<long> RowsWith;                    // entry k: data rows with k fields in the plan's columns
    std::vector<long> PointsWith;                  // entry k: those of them that became points
    std::vector<float*> Values;                    // each kept column's value in each point, a gap where none
    std::vector<BigFloats> Owned;                  // the arrays of Values when they are the record's own
    size_t Points = 0;                             // rows that became points
    size_t Capacity = 0;                           // points each of Values has room for
    bool FixedRoom = false;                        // true when Values are parts of arrays shared with other pieces
    bool Overflowed = false;                       // true when a fixed room was too small: the rows are incomplete
    long Records = 0;                              // data rows read
};

// How the last table loaded was read: enough to read rows appended to it the same way.
struct TableReading {
    bool Held = false;     // true after a load that gave the data set a table, false
    char Delimiter = ',';  // its delimiter, 0 for runs of blanks
    ColumnPlan Plan;       // the plan its rows were read with
    std::vector<int> Ys;   // its Y columns, in series order
    size_t Points = 0;     // its points, the oldest left out by --last included
};

// One piece of the data rows, read by a thread of its own.
struct RowPiece {
    TableCursor Cursor;   // the piece's text: whole lines
    RowsRead Rows;        // what it read
    bool Failed = false;  // its memory could not be had
};

// ---- State --------------------------------------------------------------

TablePieceSettings TablePieces;
static TableReading LastReading;  // how the last table loaded was read
TablePlanRecord TablePlan = {0, 0, 0, 0, ',', 0, 0, 0, {}, 0, 0, 0, 0, 0, {}, {}, {}};

// ---- Operations ---------------------------------------------------------

static bool EndsOutsideQuotes(TableCursor cursor);
static bool FieldRunsToEnd(const std::vector<FieldSpan>& fields, const char* end);
static bool DelimiterChoiceSettled(const char* text, const char* end);
static void ChooseDefaultYColumns(const std::vector<ColumnCounts>& counts, int xColumn, std::vector<int>* ys,
                                  std::vector<int>* leftOut);

// True for the blanks that separate the fields of a blank-separated table.
static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True for the white space of the C locale, as the number grammar skips it.
static bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True for the ten decimal digits.
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// Moves begin and end inward past white space on both sides.
static inline void TrimWhiteSpace(const char** begin, const char** end) {
    while (*begin < *end && IsWhiteSpace(**begin))
        ++*begin;
    while (*end > *begin && IsWhiteSpace((*end)[-1]))
        --*end;
}

// Copies the characters of field into buffer, a doubled quote as one; returns the length copied,
// or -1 when it does not fit in size - 1 characters. The copy is terminated by a zero.
static long CopyField(const FieldSpan& field, char* buffer, size_t size) {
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

// True when the text from begin to end is a date (2012-01-31, 2012/01/31), a date and a time
// (2012-01-31T10:00:00, 2012-01-31 10:00), or a time of day alone (10:00, 10:00:00.5).
static bool IsDateOrTime(const char* begin, const char* end) {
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
    if (IsDateOrTime(begin, end))
        return DateTimeField;
    return TextField;
}

// Classes a field and reads its number: the native number grammar with white space around it;
// with decimalComma a comma stands for the decimal point. Value is GapValue unless a number.
// textEnd is the end of the whole text: a field that ends before it is read where it stands,
// since the character after it (a delimiter, line end or quote) ends every number.
static FieldClass ReadField(const FieldSpan& field, bool decimalComma, const char* textEnd, float* value) {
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

// Skips lines that hold no record: empty lines, lines of blanks and lines starting with '#'.
static void SkipLinesWithoutRecord(TableCursor* cursor) {
    const char* p = cursor->Next;
    while (p < cursor->End) {
        const char* q = p;
        while (q < cursor->End && (IsBlank(*q) || *q == '\r'))
            ++q;
        bool comment = q == p && q < cursor->End && *q == '#';
        if (!comment && q < cursor->End && *q != '\n')
            break;
        const char* lineEnd = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(cursor->End - q)));
        p = lineEnd ? lineEnd + 1 : cursor->End;
    }
    cursor->Next = p;
}

// Reads a field in double quotes, cursor on the opening quote: up to the closing quote, a doubled
// quote standing for one; characters between the closing quote and the next delimiter are dropped.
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
    field.Length = static_cast<size_t>(p - field.Begin);
    if (p < cursor->End)
        ++p;
    while (p < cursor->End && *p != '\n' && *p != '\r' &&
           (cursor->Delimiter == 0 ? !IsBlank(*p) : *p != cursor->Delimiter))
        ++p;
    cursor->Next = p;
    return field;
}

// Sets the delimiter of cursor and the characters that end a field not in quotes.
static void SetDelimiter(TableCursor* cursor, char delimiter) {
    cursor->Delimiter = delimiter;
    for (bool& stop : cursor->Stops)
        stop = false;
    cursor->Stops[static_cast<unsigned char>('\n')] = cursor->Stops[static_cast<unsigned char>('\r')] = true;
    if (delimiter == 0)
        cursor->Stops[static_cast<unsigned char>(' ')] = cursor->Stops[static_cast<unsigned char>('\t')] = true;
    else
        cursor->Stops[static_cast<unsigned char>(delimiter)] = true;
}

// True when the text at p begins as a number that the grammar and from_chars read alike: a digit, or a point
// or a minus sign and then a digit or a point (which leaves out inf and nan).
static bool StartsPlainNumber(const char* p, const char* end) {
    if (p < end && *p == '-')
        ++p;
    return p < end && (IsDigit(*p) || *p == '.');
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

// Reads the next record into fields, at least one field; false when the text holds no more.
static bool ReadRecord(TableCursor* cursor, std::vector<FieldSpan>* fields) {
    do {
        fields->clear();
        SkipLinesWithoutRecord(cursor);
        if (cursor->Next >= cursor->End)
            return false;
        ReadFields(cursor, fields);
    } while (fields->empty());
    return true;
}

// The delimiter of a csv text whose first record starts at text: ';' when that record holds a
// semicolon outside quotes and either more semicolons than commas or only commas between two
// digits (decimal commas); ',' otherwise.
static char ChooseCsvDelimiter(const char* text, const char* end) {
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

// A column name from a header field: without its quotes, white space around it trimmed,
// control characters as blanks.
static std::string ColumnName(const FieldSpan& field) {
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

// Writes one line to standard error: "curview: SOURCE: text", control characters as blanks.
static void ReportLine(const char* source, const std::string& text) {
    std::string line = "curview: ";
    line += source;
    line += ": ";
    line += text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

// The column that request names, by header name first, then by its 1-based number; -2 when none.
static int FindColumn(const TableRecord& table, const std::string& request) {
    for (int c = 0; c < table.Columns; ++c)
        if (table.Names[c] == request)
            return c;
    if (request.empty() || request.size() > 9)
        return -2;
    long number = 0;
    for (char c : request) {
        if (!IsDigit(c))
            return -2;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= table.Columns ? static_cast<int>(number - 1) : -2;
}

// True when a column holds dates or times and nothing else but missing values.
static bool IsDateColumn(const ColumnCounts& counts) {
    return counts.Dates > 0 && counts.Numbers == 0 && counts.Texts == 0;
}

// True when a column is drawn by default: it holds numbers, at least as many as other text.
static bool IsNumberColumn(const ColumnCounts& counts) {
    return counts.Numbers > 0 && counts.Numbers >= counts.Texts + counts.Dates;
}

// "N things" with the singular when N is 1.
static std::string Counted(long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Ends the process as the loader ends it without memory: "Out of memory", code 3.
[[noreturn]] static void EndOutOfMemory() {
    ReleaseLongTable();
    ReleaseDataSet();
    WriteText("Out of memory\n");
    EndProcess(NoMemoryForDataStatus);
}

// The room of rows for count points of each kept column, the values held kept; false, with Overflowed set,
// when the room is fixed. Throws when it cannot be had.
static bool GrowRows(RowsRead* rows, size_t kept, size_t count) {
    if (rows->FixedRoom) {
        rows->Overflowed = true;
        return false;
    }
    rows->Owned.resize(kept);
    rows->Values.resize(kept);
    for (size_t s = 0; s < kept; ++s) {
        BigFloats& values = rows->Owned[s];
        void* grown = BigRealloc(values.Data, values.Count * sizeof(float), count * sizeof(float));
        if (!grown)
            throw std::bad_alloc();
        values.Data = static_cast<float*>(grown);
        values.Count = count;
        rows->Values[s] = values.Data;
    }
    rows->Capacity = count;
    return true;
}

// What one pass over a text found: its line feeds and whether a double quote stands in it.
struct TextScan {
    size_t LineFeeds;  // line feeds in the text, 0
    bool Quote;        // true when a double quote stands in it, false
};

// Counts the line feeds of the text from begin to end and looks for a double quote, in one pass.
static TextScan ScanText(const char* begin, const char* end) {
    typedef signed char Bytes __attribute__((vector_size(16)));
    typedef unsigned char Counts __attribute__((vector_size(16)));
    constexpr size_t Width = sizeof(Bytes);
    constexpr size_t StepsPerSum = 255;  // steps a byte of counts holds
    const Bytes feeds = Bytes{} + '\n';
    const Bytes quotes = Bytes{} + '"';
    TextScan scan{0, false};
    Bytes quoted = {};
    const char* p = begin;
    // Sixteen bytes a step: a compare gives all ones (255) in each byte that matches, so counts less it,
    // modulo 256, counts them.
    while (static_cast<size_t>(end - p) >= Width) {
        const size_t left = static_cast<size_t>(end - p) / Width;
        const size_t steps = left < StepsPerSum ? left : StepsPerSum;
        Counts counts = {};
        for (size_t i = 0; i < steps; ++i, p += Width) {
            Bytes bytes;
            std::memcpy(&bytes, p, Width);
            counts -= reinterpret_cast<Counts>(bytes == feeds);
            quoted |= bytes == quotes;
        }
        for (size_t b = 0; b < Width; ++b)
            scan.LineFeeds += counts[b];
    }
    for (size_t b = 0; b < Width; ++b)
        scan.Quote = scan.Quote || quoted[b] != 0;
    for (; p < end; ++p) {
        scan.LineFeeds += *p == '\n';
        scan.Quote = scan.Quote || *p == '"';
    }
    return scan;
}

// The records the text from begin to end may hold at most when its lines end in line feeds: one a line
// feed, and one more after the last.
static size_t LineFeedsAndOne(const char* begin, const char* end) { return ScanText(begin, end).LineFeeds + 1; }

// Counts a field of column c that is not a number, in every row and, when its row became a point, there.
static void CountException(ColumnExceptions* counts, FieldClass kind, bool isPoint) {
    counts->Missing += kind == MissingField;
    counts->Dates += kind == DateTimeField;
    counts->Texts += kind == TextField;
    if (isPoint) {
        counts->PointMissing += kind == MissingField;
        counts->PointOther += kind == TextField || kind == DateTimeField;
    }
}

// Reads a record of plan's columns that are plain numbers and nothing else (the most common record by far)
// at cursor into the point rows->Points of rows, as ReadRecord and ReadField would read it; false, with
// nothing changed, for any other record, which the general reading then reads.
static bool ReadPlainNumberRecord(TableCursor* cursor, const ColumnPlan& plan, RowsRead* rows) {
    const char* p = cursor->Next;
    const char* end = cursor->End;
    const char delimiter = cursor->Delimiter;
    const int* slotOf = plan.SlotOf.data();
    float* const* values = rows->Values.data();
    const size_t point = rows->Points;
    for (int c = 0; c < plan.Columns; ++c) {
        if (!StartsPlainNumber(p, end))
            return false;
        float value = 0.0f;
        const char* numberEnd = ReadShortDecimal(p, end, &value);
        if (!numberEnd) {
            const std::from_chars_result number = std::from_chars(p, end, value);
            if (number.ec != std::errc() || number.ptr >= end)
                return false;
            numberEnd = number.ptr;
        }
        if (slotOf[c] >= 0)
            values[slotOf[c]][point] = value;
        const char after = *numberEnd;
        p = numberEnd + 1;
        if (c + 1 < plan.Columns) {
            if (after != delimiter)
                return false;
            continue;
        }
        if (after == '\r' && p < end && *p == '\n')
            ++p;
        else if (after != '\n' && after != '\r')
            return false;
    }
    cursor->Next = p;
    ++rows->Records;
    ++rows->RowsWith[static_cast<size_t>(plan.Columns)];
    ++rows->PointsWith[static_cast<size_t>(plan.Columns)];
    rows->Points = point + 1;
    return true;
}

// Reads the data rows from cursor to the end of its text with plan into rows (and the record in fields
// first when firstIsData): the kinds of every field that is not a number, and the kept values of each row
// whose X is a number. Throws std::bad_alloc when the room for the values cannot be had.
static void ReadRows(TableCursor* cursor, std::vector<FieldSpan>* fields, bool firstIsData, const ColumnPlan& plan,
                     RowsRead* rows) {
    const int columns = plan.Columns;
    const size_t kept = plan.Kept.size();
    rows->Exceptions.assign(static_cast<size_t>(columns), ColumnExceptions{0, 0, 0, 0, 0});
    rows->RowsWith.assign(static_cast<size_t>(columns) + 1, 0);
    rows->PointsWith.assign(static_cast<size_t>(columns) + 1, 0);
    if (!rows->FixedRoom)
        GrowRows(rows, kept, LineFeedsAndOne(cursor->Next, cursor->End) + (firstIsData ? 1 : 0));
    const int* slotOf = plan.SlotOf.data();
    ColumnExceptions* exceptions = rows->Exceptions.data();
    // Records of plain numbers only are read at once in a table split at a delimiter.
    const bool plainRecords = cursor->Delimiter != 0 && plan.Columns > 0;
    bool firstPending = firstIsData;
    for (;;) {
        if (!firstPending) {
            // A full room is grown, or found too small, only for a record that becomes a point.
            if (plainRecords && rows->Points < rows->Capacity && ReadPlainNumberRecord(cursor, plan, rows))
                continue;
            if (!ReadRecord(cursor, fields))
                break;
        }
        firstPending = false;
        ++rows->Records;
        const FieldSpan* field = fields->data();
        const int present = static_cast<int>(fields->size()) < columns ? static_cast<int>(fields->size()) : columns;
        ++rows->RowsWith[present];
        // X first: whether the row becomes a point decides what its other fields count for.
        float x = 0.0f;
        FieldClass xKind = NumberField;
        bool isPoint = true;
        if (plan.XColumn != RowNumberColumn) {
            isPoint = plan.XColumn < present;
            if (isPoint) {
                xKind = ReadField(field[plan.XColumn], plan.DecimalComma, cursor->End, &x);
                isPoint = xKind == NumberField;
            }
        }
        if (isPoint && rows->Points == rows->Capacity && !GrowRows(rows, kept, rows->Capacity + rows->Capacity / 2 + 1))
            return;
        const size_t point = rows->Points;
        for (int c = 0; c < present; ++c) {
            float value = x;
            FieldClass kind = xKind;
            if (c != plan.XColumn)
                kind = ReadField(field[c], plan.DecimalComma, cursor->End, &value);
            if (kind != NumberField)
                CountException(&exceptions[c], kind, isPoint);
            if (isPoint && slotOf[c] >= 0)
                rows->Values[static_cast<size_t>(slotOf[c])][point] = value;
        }
        if (!isPoint)
            continue;
        for (size_t s = 0; s < kept; ++s)
            if (plan.Kept[s] >= present)
                rows->Values[s][point] = GapValue;
        ++rows->PointsWith[present];
        rows->Points = point + 1;
    }
}

// Reads one piece, the piece numbered number (0 the first), with firstFields as its first record when given.
static void ReadRowPiece(RowPiece* piece, size_t number, const std::vector<FieldSpan>* firstFields,
                         const ColumnPlan* plan) {
    try {
        if (TablePieces.FailingPiece == number + 1)
            throw std::bad_alloc();
        std::vector<FieldSpan> fields;
        if (firstFields)
            fields = *firstFields;
        // The cursor and the counts that change with every row are this thread's own while it reads: the
        // pieces' records lie side by side, and one thread writing a line that another reads slows both.
        TableCursor cursor = piece->Cursor;
        RowsRead rows = std::move(piece->Rows);
        ReadRows(&cursor, &fields, firstFields != nullptr, *plan, &rows);
        piece->Cursor = cursor;
        piece->Rows = std::move(rows);
    } catch (const std::bad_alloc&) {
        piece->Failed = true;
    }
}

// Reads the pieces side by side into arrays shared by them all, each piece into the part that its line
// feeds make room for (so that each part is first touched by the thread that fills it), and then folds
// them into one piece, moving parts together where a piece had fewer points than lines; false, with
// pieces left to be read again whole, when a piece holds a quote or more records than line feeds.
// Throws std::bad_alloc when the memory cannot be had.
static bool ReadPiecesIntoSharedRows(std::vector<RowPiece>* pieces, const std::vector<FieldSpan>& first,
                                     bool firstIsData, const ColumnPlan& plan, size_t cores) {
    const size_t count = pieces->size();
    std::vector<size_t> room(count);  // points each piece may give at most
    std::vector<uint8_t> quoted(count);
    RunJobs(count, cores, [pieces, &room, &quoted, firstIsData](size_t k) {
        const TableCursor& cursor = (*pieces)[k].Cursor;
        const TextScan scan = ScanText(cursor.Next, cursor.End);
        quoted[k] = scan.Quote;
        room[k] = scan.LineFeeds + 1 - (cursor.End[-1] == '\n' ? 1 : 0) + (k == 0 && firstIsData ? 1 : 0);
    });
    size_t total = 0;
    for (size_t k = 0; k < count; ++k) {
        if (quoted[k])
            return false;
        total += room[k];
    }
    const size_t kept = plan.Kept.size();
    RowPiece whole{};
    whole.Rows.Owned.resize(kept);
    for (BigFloats& values : whole.Rows.Owned) {
        values.Data = static_cast<float*>(BigAlloc(total * sizeof(float)));
        if (!values.Data)
            throw std::bad_alloc();
        values.Count = total;
    }
    size_t at = 0;
    for (size_t k = 0; k < count; ++k) {
        RowsRead& rows = (*pieces)[k].Rows;
        rows.FixedRoom = true;
        rows.Capacity = room[k];
        for (BigFloats& values : whole.Rows.Owned)
            rows.Values.push_back(values.Data + at);
        at += room[k];
    }
    RunJobs(count, cores, [pieces, firstIsData, &first, &plan](size_t k) {
        ReadRowPiece(&(*pieces)[k], k, k == 0 && firstIsData ? &first : nullptr, &plan);
    });
    for (const RowPiece& piece : *pieces)
        if (piece.Failed)
            throw std::bad_alloc();
    for (const RowPiece& piece : *pieces)
        if (piece.Rows.Overflowed)
            return false;
    // One piece of them all: the points moved together, the counts added up.
    RowsRead& sum = whole.Rows;
    const size_t columns = static_cast<size_t>(plan.Columns);
    sum.Exceptions.assign(columns, ColumnExceptions{0, 0, 0, 0, 0});
    sum.RowsWith.assign(columns + 1, 0);
    sum.PointsWith.assign(columns + 1, 0);
    sum.Capacity = total;
    for (size_t k = 0; k < count; ++k) {
        const RowsRead& rows = (*pieces)[k].Rows;
        for (size_t s = 0; s < kept; ++s)
            if (rows.Values[s] != sum.Owned[s].Data + sum.Points && rows.Points > 0)
                std::memmove(sum.Owned[s].Data + sum.Points, rows.Values[s], rows.Points * sizeof(float));
        for (size_t c = 0; c < columns; ++c) {
            ColumnExceptions& into = sum.Exceptions[c];
            const ColumnExceptions& add = rows.Exceptions[c];
            into.Missing += add.Missing;
            into.Dates += add.Dates;
            into.Texts += add.Texts;
            into.PointMissing += add.PointMissing;
            into.PointOther += add.PointOther;
        }
        for (size_t c = 0; c <= columns; ++c) {
            sum.RowsWith[c] += rows.RowsWith[c];
            sum.PointsWith[c] += rows.PointsWith[c];
        }
        sum.Points += rows.Points;
        sum.Records += rows.Records;
    }
    for (BigFloats& values : sum.Owned)
        sum.Values.push_back(values.Data);
    pieces->clear();
    pieces->push_back(std::move(whole));
    return true;
}

// Reads the data rows from cursor on with plan into pieces, which then hold one piece: a text of many
// megabytes without quotes is split at line ends into pieces (a few a core, so that the cores share them
// out as they go) that the machine's cores read side by side and that are then folded into one; any
// other text is read as one piece. Throws std::bad_alloc when the memory cannot be had.
static void ReadDataRows(const TableCursor& cursor, const std::vector<FieldSpan>& first, bool firstIsData,
                         const ColumnPlan& plan, std::vector<RowPiece>* pieces) {
    constexpr size_t PiecesPerCore = 16;  // small enough that the last pieces taken end close together
    const size_t bytesMin = TablePieces.PieceBytesMin > 0 ? TablePieces.PieceBytesMin : 1;
    const size_t size = static_cast<size_t>(cursor.End - cursor.Next);
    const size_t cores = UsableCores();
    size_t count = TablePieces.Pieces > 0 ? TablePieces.Pieces : (cores > 1 ? cores * PiecesPerCore : 1);
    if (count > size / bytesMin)
        count = size / bytesMin;
    pieces->clear();
    if (count >= 2) {
        // Whole lines to each piece, about as many bytes each.
        pieces->resize(count);
        const char* start = cursor.Next;
        size_t used = 0;
        for (size_t k = 0; k < count && start < cursor.End; ++k) {
            const char* end = cursor.End;
            if (k + 1 < count) {
                const char* guess = cursor.Next + size / count * (k + 1);
                const void* feed = guess < cursor.End ? std::memchr(guess, '\n', static_cast<size_t>(cursor.End - guess))
                                                      : nullptr;
                end = feed ? static_cast<const char*>(feed) + 1 : cursor.End;
            }
            if (end <= start)
                continue;
            (*pieces)[used].Cursor = cursor;
            (*pieces)[used].Cursor.Next = start;
            (*pieces)[used].Cursor.End = end;
            ++used;
            start = end;
        }
        pieces->resize(used);
        if (ReadPiecesIntoSharedRows(pieces, first, firstIsData, plan, cores))
            return;
        pieces->clear();
    }
    pieces->resize(1);
    (*pieces)[0].Cursor = cursor;
    ReadRowPiece(&(*pieces)[0], 0, firstIsData ? &first : nullptr, &plan);
    if ((*pieces)[0].Failed)
        throw std::bad_alloc();
}

// Adds up what the pieces read into table: the counts of every column and the points.
static void CountPieces(const std::vector<RowPiece>& pieces, TableRecord* table) {
    const size_t columns = static_cast<size_t>(table->Columns);
    table->Counts.assign(columns, ColumnCounts{0, 0, 0, 0, 0});
    table->Points = 0;
    table->SkippedRows = 0;
    for (const RowPiece& piece : pieces) {
        const RowsRead& rows = piece.Rows;
        long rowsWith = 0, pointsWith = 0;  // rows and points with a field in column c, from the last column down
        for (size_t c = columns; c-- > 0;) {
            rowsWith += rows.RowsWith[c + 1];
            pointsWith += rows.PointsWith[c + 1];
            const ColumnExceptions& add = rows.Exceptions[c];
            ColumnCounts& sum = table->Counts[c];
            sum.Numbers += rowsWith - add.Missing - add.Dates - add.Texts;
            sum.Dates += add.Dates;
            sum.Texts += add.Texts;
            sum.PointEmpty += add.PointMissing + (static_cast<long>(rows.Points) - pointsWith);
            sum.PointOther += add.PointOther;
        }
        table->Points += rows.Points;
        table->SkippedRows += rows.Records - static_cast<long>(rows.Points);
    }
}

// Copies the points of piece from its first one on, beginning at point index from of the whole table, into
// the arrays x and values at index at; X is the point's index when the plan's X is the row number.
static void CopyPiecePoints(RowPiece* piece, size_t skip, size_t from, size_t at, const ColumnPlan* plan,
                            const int* ys, int16_t seriesCount, float* x, float* const* values) {
    RowsRead& rows = piece->Rows;
    const size_t count = rows.Points - skip;
    if (plan->XColumn == RowNumberColumn) {
        for (size_t i = 0; i < count; ++i)
            x[at + i] = static_cast<float>(from + skip + i);
    } else {
        std::memcpy(x + at, rows.Values[static_cast<size_t>(plan->SlotOf[plan->XColumn])] + skip,
                    count * sizeof(float));
    }
    for (int16_t s = 0; s < seriesCount; ++s)
        std::memcpy(values[s] + at, rows.Values[static_cast<size_t>(plan->SlotOf[ys[s]])] + skip,
                    count * sizeof(float));
    rows.Values.clear();
    rows.Owned.clear();  // its memory is given back here, beside the other pieces
}

// Copies the points first.. of the pieces into x and the series' values (ys their columns), in order; each
// piece of a large table on a thread of its own, so that each part of the arrays is filled where it is read.
static void CopyPoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys,
                       size_t first, float* x, float* const* values) {
    constexpr size_t ThreadedPointsMin = size_t(1) << 16;  // points from which the pieces are copied side by side
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    std::vector<size_t> from(pieces->size());  // point index of each piece's first point
    size_t points = 0;
    for (size_t k = 0; k < pieces->size(); ++k) {
        from[k] = points;
        points += (*pieces)[k].Rows.Points;
    }
    RunJobs(pieces->size(), points - first >= ThreadedPointsMin ? UsableCores() : 1, [&](size_t k) {
        RowPiece& piece = (*pieces)[k];
        if (from[k] + piece.Rows.Points <= first)
            return;
        const size_t skip = first > from[k] ? first - from[k] : 0;
        CopyPiecePoints(&piece, skip, from[k], from[k] + skip - first, &plan, ys.data(), seriesCount, x, values);
    });
}

// Hands the arrays of a text read in one piece to the long table as they are, when they are its rows
// whole: every point kept, and each series and X an array of its own (X the row number is written into
// an array of its own). False, with nothing done, otherwise: the points are then copied.
static bool HandOverPoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys,
                           size_t first) {
    if (pieces->size() != 1 || first > 0)
        return false;
    RowsRead& rows = (*pieces)[0].Rows;
    std::vector<int> slots;
    if (plan.XColumn != RowNumberColumn)
        slots.push_back(plan.SlotOf[static_cast<size_t>(plan.XColumn)]);
    for (int y : ys)
        slots.push_back(plan.SlotOf[static_cast<size_t>(y)]);
    for (size_t a = 0; a < slots.size(); ++a)
        for (size_t b = 0; b < a; ++b)
            if (slots[a] == slots[b])
                return false;
    BigFloats rowNumbers;
    float* x = nullptr;
    if (plan.XColumn == RowNumberColumn) {
        rowNumbers.Data = static_cast<float*>(BigAlloc(rows.Capacity * sizeof(float)));
        if (!rowNumbers.Data) {
            pieces->clear();
            EndOutOfMemory();
        }
        rowNumbers.Count = rows.Capacity;
        for (size_t i = 0; i < rows.Points; ++i)
            rowNumbers.Data[i] = static_cast<float>(i);
        x = rowNumbers.Data;
        rowNumbers.Data = nullptr;
    } else {
        x = rows.Owned[static_cast<size_t>(slots[0])].Data;
        rows.Owned[static_cast<size_t>(slots[0])].Data = nullptr;
    }
    float* values[MaxSeries] = {};
    for (size_t s = 0; s < ys.size(); ++s) {
        BigFloats& series = rows.Owned[static_cast<size_t>(plan.SlotOf[static_cast<size_t>(ys[s])])];
        values[s] = series.Data;
        series.Data = nullptr;
    }
    AdoptLongTableRows(static_cast<int16_t>(ys.size()), x, values, rows.Points, rows.Capacity);
    return true;
}

// The plan that keeps X and the columns ys.
static ColumnPlan PlanKeeping(int columns, int xColumn, bool decimalComma, const std::vector<int>& ys) {
    ColumnPlan plan;
    plan.Columns = columns;
    plan.XColumn = xColumn;
    plan.DecimalComma = decimalComma;
    plan.SlotOf.assign(static_cast<size_t>(columns), -1);
    for (int c = 0; c < columns; ++c) {
        bool keep = c == xColumn;
        for (int y : ys)
            keep = keep || y == c;
        if (keep) {
            plan.SlotOf[static_cast<size_t>(c)] = static_cast<int>(plan.Kept.size());
            plan.Kept.push_back(c);
        }
    }
    return plan;
}

// True when the plan keeps every column of ys.
static bool PlanKeeps(const ColumnPlan& plan, const std::vector<int>& ys) {
    for (int y : ys)
        if (plan.SlotOf[static_cast<size_t>(y)] < 0)
            return false;
    return true;
}

// Allocates the DataSet's arrays for count points: the series in slot order, then X.
// Without memory the process ends as the loader ends it.
static void AllocateDataSet(int16_t seriesCount, int16_t count) {
    size_t bytes = static_cast<size_t>(count) * sizeof(float);
    for (int16_t s = 0; s < seriesCount; ++s) {
        DataSet.SeriesTable[s].Values = static_cast<float*>(FarAlloc(bytes));
        if (!DataSet.SeriesTable[s].Values) {
            ReleaseDataSet();
            WriteText("Out of memory\n");
            EndProcess(NoMemoryForDataStatus);
        }
    }
    DataSet.XValues = static_cast<float*>(FarAlloc(bytes));
    if (!DataSet.XValues) {
        ReleaseDataSet();
        WriteText("Out of memory\n");
        EndProcess(NoMemoryForDataStatus);
    }
}

// Copies text into a title or name field of size bytes, cut to size - 1 characters.
static void StoreText(char* field, size_t size, const std::string& text) {
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// The columns a -y list names, in its order; false with the message written when one cannot be drawn.
static bool ResolveYColumns(const TableRecord& table, const char* list, const char* source, std::vector<int>* ys) {
    std::string items(list);
    size_t from = 0;
    for (;;) {
        size_t comma = items.find(',', from);
        std::string item = items.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (ys->size() == static_cast<size_t>(MaxSeries)) {
            ReportLine(source, "too many Y columns: \"" + item + "\" would be the 7th, at most 6 can be drawn");
            return false;
        }
        int column = FindColumn(table, item);
        if (column < 0) {
            ReportLine(source, "no column \"" + item + "\"");
            return false;
        }
        ys->push_back(column);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

// The plan a load first reads its rows with: X and the Y columns asked for; with none asked for, X and the
// columns after it that the first data row holds a number in (or nothing) as far as six and a spare few,
// which the choice of Y columns made after reading usually keeps to.
static ColumnPlan FirstPlan(const TableCursor& cursor, const std::vector<FieldSpan>& fields, bool header,
                            int columns, int xColumn, bool decimalComma, bool defaultY, const std::vector<int>& ys) {
    if (!defaultY)
        return PlanKeeping(columns, xColumn, decimalComma, ys);
    std::vector<FieldSpan> firstRow;
    const std::vector<FieldSpan>* row = &fields;
    if (header) {
        TableCursor peek = cursor;
        if (!ReadRecord(&peek, &firstRow))
            firstRow.clear();
        row = &firstRow;
    }
    std::vector<int> candidates;
    for (int c = 0; c < columns && candidates.size() < size_t(MaxSeries + SpareKeptColumns); ++c) {
        if (c == xColumn)
            continue;
        float value;
        const FieldClass kind = static_cast<size_t>(c) < row->size()
                                    ? ReadField((*row)[static_cast<size_t>(c)], decimalComma, cursor.End, &value)
                                    : MissingField;
        if (kind == NumberField || kind == MissingField)
            candidates.push_back(c);
    }
    return PlanKeeping(columns, xColumn, decimalComma, candidates);
}

// Reads the data rows with plan into pieces and adds up their counts into table; without memory the process
// ends as the loader ends it.
static void ReadAndCount(const TableCursor& cursor, const std::vector<FieldSpan>& first, bool firstIsData,
                         const ColumnPlan& plan, std::vector<RowPiece>* pieces, TableRecord* table) {
    try {
        ReadDataRows(cursor, first, firstIsData, plan, pieces);
    } catch (const std::bad_alloc&) {
        pieces->clear();
        EndOutOfMemory();
    }
    CountPieces(*pieces, table);
}

// Reads a whole table held in memory into the DataSet and computes the full scale; 0 when it holds it,
// else the exit code after its message.
int LoadTableText(const char* text, size_t size, const TableRequest* request) {
    ReleaseLongTable();
    ClearDataSet();
    LastReading = TableReading{};
    TablePlan.Held = 0;
    const char* source = request->SourceName ? request->SourceName : "";
    if (!text)
        size = 0;
    TableCursor cursor{text, text + size, ',', {}, 0};
    if (size >= 3 && std::memcmp(text, Utf8ByteOrderMark, 3) == 0)
        cursor.Next += 3;
    std::vector<FieldSpan> fields;
    SkipLinesWithoutRecord(&cursor);
    if (request->Format == TsvTable)
        SetDelimiter(&cursor, '\t');
    else if (request->Format == WhitespaceTable)
        SetDelimiter(&cursor, 0);
    else
        SetDelimiter(&cursor, ChooseCsvDelimiter(cursor.Next, cursor.End));
    const bool delimiterSettled =
        !request->KeepNewest || request->Format != CsvTable || DelimiterChoiceSettled(cursor.Next, cursor.End);
    const bool decimalComma = cursor.Delimiter == ';';
    if (!ReadRecord(&cursor, &fields)) {
        WriteText("Number of data points is 0\n");
        return BadPointCountStatus;
    }

    // Whether the text ends outside a field in quotes, so that lines appended to it start a record;
    // asked only of a table read again as it grows.
    const bool endsInRecord = request->KeepNewest && delimiterSettled && !FieldRunsToEnd(fields, cursor.End) &&
                              (!std::memchr(cursor.Next, '"', static_cast<size_t>(cursor.End - cursor.Next)) ||
                               EndsOutsideQuotes(cursor));

    // The first record: a header when any field is text, and the number of columns.
    TableRecord table;
    table.Columns = static_cast<int>(fields.size()) < MaxTableColumns ? static_cast<int>(fields.size())
                                                                       : MaxTableColumns;
    table.UnreadColumns = cursor.PassedOver;
    bool header = false;
    for (int c = 0; c < table.Columns; ++c) {
        float value;
        if (ReadField(fields[c], decimalComma, cursor.End, &value) == TextField)
            header = true;
    }
    for (int c = 0; c < table.Columns; ++c)
        table.Names.push_back(header ? ColumnName(fields[c]) : "column " + std::to_string(c + 1));
    table.Counts.assign(static_cast<size_t>(table.Columns), ColumnCounts{0, 0, 0, 0, 0});

    // The columns asked for, as far as the names and numbers tell.
    int xColumn = 0;
    bool defaultY = request->YColumns == nullptr;
    if (request->XColumn && std::strcmp(request->XColumn, "0") == 0) {
        xColumn = RowNumberColumn;
    } else if (request->XColumn) {
        xColumn = FindColumn(table, request->XColumn);
        if (xColumn < 0) {
            ReportLine(source, std::string("no column \"") + request->XColumn + "\"");
            return UsageStatus;
        }
    } else if (defaultY && table.Columns == 1) {
        xColumn = RowNumberColumn;  // one column alone is drawn over its row numbers
    }
    std::vector<int> ys;
    if (!defaultY && !ResolveYColumns(table, request->YColumns, source, &ys))
        return UsageStatus;

    // The data rows, read with a plan of the columns to keep; read again with the Y columns chosen when
    // those are not all kept.
    ColumnPlan plan = FirstPlan(cursor, fields, header, table.Columns, xColumn, decimalComma, defaultY, ys);
    std::vector<RowPiece> pieces;
    ReadAndCount(cursor, fields, !header, plan, &pieces, &table);

    // Dates and times cannot be drawn yet: a date column chosen, or left as the X, is refused.
    if (xColumn != RowNumberColumn && IsDateColumn(table.Counts[xColumn])) {
        ReportLine(source, "column \"" + table.Names[xColumn] + "\" holds dates or times, which cannot be drawn" +
                               (request->XColumn ? "" : "; choose the X column with -x"));
        return UsageStatus;
    }
    for (int y : ys) {
        if (IsDateColumn(table.Counts[y])) {
            ReportLine(source, "column \"" + table.Names[y] + "\" holds dates or times, which cannot be drawn");
            return UsageStatus;
        }
    }
    if (defaultY) {
        ChooseDefaultYColumns(table.Counts, xColumn, &ys, nullptr);
        if (!PlanKeeps(plan, ys)) {
            pieces.clear();
            plan = PlanKeeping(table.Columns, xColumn, decimalComma, ys);
            ReadAndCount(cursor, fields, !header, plan, &pieces, &table);
        }
    }
    if (ys.empty() && table.Points > 0) {
        ReportLine(source, "no number column to draw; choose the Y columns with -y");
        return UsageStatus;
    }
    if (table.Points == 0) {
        WriteText("Number of data points is 0\n");
        return BadPointCountStatus;
    }

    // The newest LastRows rows when asked, every row otherwise: up to 16000 points into the DataSet,
    // more as a long table beside it.
    const size_t points = table.Points;
    const size_t first = request->LastRows > 0 && points > request->LastRows ? points - request->LastRows : 0;
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    if (points - first > static_cast<size_t>(MaxPoints)) {
        if (!HandOverPoints(&pieces, plan, ys, first)) {
            if (!StartLongTable(seriesCount, points - first)) {
                pieces.clear();
                EndOutOfMemory();
            }
            CopyPoints(&pieces, plan, ys, first, LongTable.X, LongTable.Values);
            TakeLongTableRows(points - first);
        }
        pieces.clear();
        if (!FinishLongTable() || !ShowLongTable())
            EndOutOfMemory();
    } else {
        const int16_t count = static_cast<int16_t>(points - first);
        AllocateDataSet(seriesCount, count);
        DataSet.SeriesCount = seriesCount;
        DataSet.PointCount = count;
        float* values[MaxSeries] = {};
        for (int16_t s = 0; s < seriesCount; ++s)
            values[s] = DataSet.SeriesTable[s].Values;
        CopyPoints(&pieces, plan, ys, first, DataSet.XValues, values);
        pieces.clear();
    }
    LastReading.Held = true;
    LastReading.Delimiter = cursor.Delimiter;
    LastReading.Plan = plan;
    LastReading.Ys = ys;
    LastReading.Points = points;
    for (int16_t s = 0; s < seriesCount; ++s)
        StoreText(DataSet.SeriesTable[s].Name, NameSize, table.Names[ys[s]]);
    StoreText(DataSet.PlotTitle, TitleSize, source);
    StoreText(DataSet.XAxisTitle, TitleSize, xColumn == RowNumberColumn ? std::string() : table.Names[xColumn]);
    StoreText(DataSet.YAxisTitle, TitleSize, seriesCount == 1 ? table.Names[ys[0]] : std::string());
    ComputeFullScale();

    // The plan lines appended to the text are read with, and what the user does not see drawn.
    TablePlanRecord& tablePlan = TablePlan;
    tablePlan.Header = header ? 1 : 0;
    tablePlan.DefaultY = defaultY ? 1 : 0;
    tablePlan.EndsInRecord = endsInRecord ? 1 : 0;
    tablePlan.Delimiter = cursor.Delimiter;
    tablePlan.Columns = table.Columns;
    tablePlan.XColumn = xColumn;
    tablePlan.SeriesCount = seriesCount;
    for (int16_t s = 0; s < MaxSeries; ++s)
        tablePlan.YColumns[s] = s < seriesCount ? ys[s] : 0;
    tablePlan.LastRows = request->LastRows;
    tablePlan.Points = static_cast<long>(points);
    tablePlan.SkippedRows = table.SkippedRows;
    tablePlan.Records = tablePlan.Points + tablePlan.SkippedRows;
    tablePlan.UnreadColumns = table.UnreadColumns;
    tablePlan.Source = source;
    tablePlan.Names = std::move(table.Names);
    tablePlan.Counts = std::move(table.Counts);
    tablePlan.Held = 1;
    if (!request->Quiet)
        ReportTablePlan();
    return 0;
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
    // The count: optional white space, an optional sign and digits, as the loader reads it.
    const char* q = countLine;
    while (q < countEnd && (IsWhiteSpace(*q)))
        ++q;
    bool negative = q < countEnd && *q == '-';
    if (q < countEnd && (*q == '+' || *q == '-'))
        ++q;
    long count = 0;
    for (; q < countEnd && IsDigit(*q); ++q)
        if (count <= MaxPoints)
            count = count * 10 + (*q - '0');
    if (negative)
        count = -count;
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

// The Y columns drawn when -y names none: the first six number columns other than X, in their order;
// those beyond the sixth into leftOut when it is given.
static void ChooseDefaultYColumns(const std::vector<ColumnCounts>& counts, int xColumn, std::vector<int>* ys,
                                  std::vector<int>* leftOut) {
    for (int c = 0; c < static_cast<int>(counts.size()); ++c) {
        if (c == xColumn || !IsNumberColumn(counts[c]))
            continue;
        if (ys->size() < static_cast<size_t>(MaxSeries))
            ys->push_back(c);
        else if (leftOut)
            leftOut->push_back(c);
    }
}

// True when a field of a record runs to the end of text that ends in a line feed: a field in quotes
// that the text ends before its closing quote, so that more text would go on in it.
static bool FieldRunsToEnd(const std::vector<FieldSpan>& fields, const char* end) {
    for (const FieldSpan& field : fields)
        if (field.Begin + field.Length == end && end[-1] == '\n')
            return true;
    return false;
}

// True when the delimiter ChooseCsvDelimiter chose for the text at text cannot change with more text
// after end: its scan, which turns at every quote, met a line end outside quotes.
static bool DelimiterChoiceSettled(const char* text, const char* end) {
    bool inQuotes = false;
    for (const char* p = text; p < end; ++p) {
        if (*p == '"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (*p == '\n' || *p == '\r'))
            return true;
    }
    return false;
}

// True when the records from cursor on end at its end outside quotes.
static bool EndsOutsideQuotes(TableCursor cursor) {
    std::vector<FieldSpan> fields;
    while (ReadRecord(&cursor, &fields))
        if (FieldRunsToEnd(fields, cursor.End))
            return false;
    return true;
}

void ReportTablePlan() {
    const TablePlanRecord& plan = TablePlan;
    const char* source = plan.Source.c_str();
    std::vector<int> ys, leftOut;
    if (plan.DefaultY)
        ChooseDefaultYColumns(plan.Counts, plan.XColumn, &ys, &leftOut);
    if (!leftOut.empty()) {
        std::string names;
        for (size_t k = 0; k < leftOut.size() && k < static_cast<size_t>(ListedColumnLimit); ++k)
            names += (k ? ", " : "") + plan.Names[leftOut[k]];
        if (leftOut.size() > static_cast<size_t>(ListedColumnLimit))
            names += ", ...";
        ReportLine(source, Counted(static_cast<long>(leftOut.size()), "number column", "number columns") +
                               " left out, at most 6 are drawn: " + names);
    }
    if (plan.UnreadColumns > 0)
        ReportLine(source, Counted(plan.UnreadColumns, "column", "columns") + " beyond the " +
                               std::to_string(MaxTableColumns) + "th not read");
    if (plan.SkippedRows > 0)
        ReportLine(source, Counted(plan.SkippedRows, "row skipped because its X is not a number",
                                   "rows skipped because their X is not a number"));
    const size_t points = static_cast<size_t>(plan.Points);
    if (plan.LastRows > 0 && points > plan.LastRows)
        ReportLine(source, Counted(static_cast<long>(points - plan.LastRows), "oldest row left out",
                                   "oldest rows left out") +
                               ", --last keeps the newest " + std::to_string(plan.LastRows));
    long empty = 0;
    long other = 0;
    for (int16_t s = 0; s < plan.SeriesCount; ++s) {
        empty += plan.Counts[plan.YColumns[s]].PointEmpty;
        other += plan.Counts[plan.YColumns[s]].PointOther;
    }
    if (empty > 0)
        ReportLine(source, Counted(empty, "empty value drawn as a gap", "empty values drawn as gaps"));
    if (other > 0)
        ReportLine(source, Counted(other, "value that is not a number drawn as a gap",
                                   "values that are not numbers drawn as gaps"));
}

// True when the counts after appending keep the columns the plan chose, and none of them is refused.
static bool PlanStands(const TablePlanRecord& plan, const std::vector<ColumnCounts>& counts) {
    if (plan.XColumn != RowNumberColumn && IsDateColumn(counts[plan.XColumn]))
        return false;
    if (!plan.DefaultY) {
        for (int16_t s = 0; s < plan.SeriesCount; ++s)
            if (IsDateColumn(counts[plan.YColumns[s]]))
                return false;
        return true;
    }
    std::vector<int> ys;
    ChooseDefaultYColumns(counts, plan.XColumn, &ys, nullptr);
    if (ys.size() != static_cast<size_t>(plan.SeriesCount))
        return false;
    for (int16_t s = 0; s < plan.SeriesCount; ++s)
        if (ys[s] != plan.YColumns[s])
            return false;
    return true;
}

// Holds rows as the data set's own points: the newest keep of its points and then of the count new
// rows (X, then one value a series, row after row).
static void ReplaceDataSetPoints(const float* rows, size_t count, size_t keep) {
    const int16_t seriesCount = TablePlan.SeriesCount;
    const size_t held = static_cast<size_t>(DataSet.PointCount);
    const size_t fromHeld = held + count - keep < held ? held + count - keep : held;  // held points dropped
    const size_t width = static_cast<size_t>(seriesCount) + 1;
    float* arrays[MaxSeries + 1];
    for (int16_t a = 0; a <= seriesCount; ++a) {
        arrays[a] = static_cast<float*>(FarAlloc(keep * sizeof(float)));
        if (!arrays[a]) {
            for (int16_t b = 0; b < a; ++b)
                FarFree(arrays[b]);
            EndOutOfMemory();
        }
    }
    // arrays[0] is X, arrays[1 + s] series s.
    size_t at = 0;
    for (size_t i = fromHeld; i < held; ++i, ++at) {
        arrays[0][at] = DataSet.XValues[i];
        for (int16_t s = 0; s < seriesCount; ++s)
            arrays[1 + s][at] = DataSet.SeriesTable[s].Values[i];
    }
    for (size_t i = count - (keep - at); i < count; ++i, ++at)
        for (size_t a = 0; a < width; ++a)
            arrays[a][at] = rows[i * width + a];
    ReleaseDataSet();
    DataSet.XValues = arrays[0];
    for (int16_t s = 0; s < seriesCount; ++s)
        DataSet.SeriesTable[s].Values = arrays[1 + s];
    DataSet.PointCount = static_cast<int16_t>(keep);
}

// Holds the newest keep of the data set's points and the count new rows as a long table.
static void MoveToLongTable(const float* rows, size_t count, size_t keep) {
    const int16_t seriesCount = TablePlan.SeriesCount;
    const size_t held = static_cast<size_t>(DataSet.PointCount);
    const size_t width = static_cast<size_t>(seriesCount) + 1;
    std::vector<float> heldRows;
    try {
        heldRows.resize(held * width);
    } catch (const std::bad_alloc&) {
        EndOutOfMemory();
    }
    for (size_t i = 0; i < held; ++i) {
        heldRows[i * width] = DataSet.XValues[i];
        for (int16_t s = 0; s < seriesCount; ++s)
            heldRows[i * width + 1 + s] = DataSet.SeriesTable[s].Values[i];
    }
    if (!StartLongTable(seriesCount, keep))
        EndOutOfMemory();
    for (size_t i = held + count - keep; i < held + count; ++i) {
        const float* row = i < held ? &heldRows[i * width] : rows + (i - held) * width;
        if (!AppendLongTableRow(row[0], row + 1))
            EndOutOfMemory();
    }
    if (!FinishLongTable() || !ShowLongTable())
        EndOutOfMemory();
}

// Appends the count new rows to the long table; when keep is not 0 it slides, keeping its newest keep rows.
static void AppendToLongTable(const float* rows, size_t count, size_t keep) {
    if (keep > 0) {
        if (!SlideLongTable(rows, count, keep) || !ShowLongTableExtremes())
            EndOutOfMemory();
        return;
    }
    const size_t width = static_cast<size_t>(TablePlan.SeriesCount) + 1;
    const size_t before = LongTable.RowCount;
    for (size_t i = 0; i < count; ++i)
        if (!AppendLongTableRow(rows[i * width], rows + i * width + 1))
            EndOutOfMemory();
    if (!ExtendLongTable(before) || !ShowLongTableExtremes())
        EndOutOfMemory();
}

TableAppendResult AppendTableLines(const char* text, size_t size) {
    TablePlanRecord& plan = TablePlan;
    if (!plan.Held || !plan.EndsInRecord || !LastReading.Held || !text)
        return TableNeedsReload;
    if (size == 0)
        return TableAppended;
    TableCursor cursor{text, text + size, ',', {}, 0};
    SetDelimiter(&cursor, plan.Delimiter);
    if (std::memchr(text, '"', size) && !EndsOutsideQuotes(cursor))
        return TableNeedsReload;
    // The lines read with the plan of the load, as its pieces were, and their counts beside the load's.
    TableRecord table;
    table.Columns = plan.Columns;
    std::vector<RowPiece> pieces;
    ReadAndCount(cursor, std::vector<FieldSpan>(), false, LastReading.Plan, &pieces, &table);
    std::vector<ColumnCounts> counts = plan.Counts;
    for (size_t c = 0; c < counts.size(); ++c) {
        counts[c].Numbers += table.Counts[c].Numbers;
        counts[c].Dates += table.Counts[c].Dates;
        counts[c].Texts += table.Counts[c].Texts;
        counts[c].PointEmpty += table.Counts[c].PointEmpty;
        counts[c].PointOther += table.Counts[c].PointOther;
    }
    if (!PlanStands(plan, counts))
        return TableNeedsReload;
    plan.Counts.swap(counts);
    // The new rows as X and one value a series, row after row; a row number counts on from the points before.
    const size_t count = table.Points;
    const size_t width = static_cast<size_t>(plan.SeriesCount) + 1;
    std::vector<float> rows;
    try {
        std::vector<float> columns(count * width);
        float* values[MaxSeries] = {};
        for (int16_t s = 0; s < plan.SeriesCount; ++s)
            values[s] = columns.data() + count * (1 + static_cast<size_t>(s));
        const std::vector<int> ys(plan.YColumns, plan.YColumns + plan.SeriesCount);
        CopyPoints(&pieces, LastReading.Plan, ys, 0, columns.data(), values);
        pieces.clear();
        rows.resize(count * width);
        for (size_t i = 0; i < count; ++i) {
            rows[i * width] = plan.XColumn == RowNumberColumn ? static_cast<float>(static_cast<size_t>(plan.Points) + i)
                                                              : columns[i];
            for (int16_t s = 0; s < plan.SeriesCount; ++s)
                rows[i * width + 1 + static_cast<size_t>(s)] = values[s][i];
        }
    } catch (const std::bad_alloc&) {
        pieces.clear();
        EndOutOfMemory();
    }
    plan.Points += static_cast<long>(count);
    plan.SkippedRows += table.SkippedRows;
    plan.Records += static_cast<long>(count) + table.SkippedRows;
    LastReading.Points += count;
    if (LongTableHeld()) {
        AppendToLongTable(rows.data(), count, plan.LastRows);
    } else {
        const size_t total = static_cast<size_t>(DataSet.PointCount) + count;
        const size_t keep = plan.LastRows > 0 && total > plan.LastRows ? plan.LastRows : total;
        if (keep > static_cast<size_t>(MaxPoints))
            MoveToLongTable(rows.data(), count, keep);
        else if (count > 0)
            ReplaceDataSetPoints(rows.data(), count, keep);
    }
    ComputeFullScale();
    return TableAppended;
}
