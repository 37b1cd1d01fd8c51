// The table reader: records split from text held in memory (fields in double
// quotes may hold delimiters, doubled quotes and line breaks), a header row or
// none, each column classed as numbers, dates or text, the X and Y columns
// chosen, and the DataSet filled with a gap wherever a Y field holds no number;
// at the end, lines appended to a table's text read with the plan of its load.
// Rests on the data set and the full scale (app/app.h), the loader's number
// grammar (app/number_grammar.h), gaps (app/series_gaps.h), the far heap, the
// console and the process ending.
#include "app/table_reader.h"
#include <cstdio>
#include <new>
#include <sched.h>
#include <thread>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/long_table.h"
#include "app/number_grammar.h"
#include "app/series_gaps.h"
#include "platform/console.h"
#include "platform/far_heap.h"
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr int MaxTableColumns = 1000;          // columns of a table read at most; fields beyond are ignored
constexpr int FieldBufferSize = DataLineSize;  // bytes of a number field copied, terminating zero included
constexpr int RowNumberColumn = -1;            // the X "column" of -x 0: the row number 0, 1, 2...
constexpr int NativeHeaderLines = 5;           // title lines, names line and count line of a native file
constexpr int ListedColumnLimit = 12;          // names listed in a report of columns left out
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
    bool ReadsInPlace; // true when numbers are read where they stand while splitting, false
    long PassedOver;   // fields passed over beyond MaxTableColumns in the records read, 0
};

// The whole table as read: column names, counts and the values of the rows that became points.
struct TableRecord {
    int Columns = 0;                    // columns of the first record, at most MaxTableColumns
    std::vector<std::string> Names;     // name of each column: the header field or "column N"
    std::vector<ColumnCounts> Counts;   // one per column
    std::vector<float> Cells;           // Columns values a point, row after row; GapValue where no number
    std::vector<float> RowNumbers;      // the data row number of each point, 0 first
    long SkippedRows = 0;               // data rows left out for their X
    long UnreadColumns = 0;             // columns of the first record beyond MaxTableColumns
};

// ---- State --------------------------------------------------------------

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

// Reads a field not in quotes: up to the delimiter or the end of the line.
static FieldSpan ReadPlainField(TableCursor* cursor) {
    const char* p = cursor->Next;
    const char* end = cursor->End;
    const bool* stops = cursor->Stops;
    if (cursor->ReadsInPlace && p < end && !IsWhiteSpace(*p)) {
        // A field that is a number and nothing else is read at once; the line feed that ends
        // the text ends every number before the end.
        NumberScan number = ReadNumber(p);
        if (number.End != p && stops[static_cast<unsigned char>(*number.End)]) {
            cursor->Next = number.End;
            return FieldSpan{p, static_cast<size_t>(number.End - p), false, true, number.Value};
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

// Reads the data rows after the first record (and the first record itself when it is no header)
// into table: counts for every column, and the values of each row whose X is a number.
// Reads every data row into table.Cells, however many there are; returns the records read.
static long ReadDataRows(TableCursor* cursor, std::vector<FieldSpan>* fields, bool firstIsData, int xColumn,
                         bool decimalComma, TableRecord* table) {
    const int columns = table->Columns;
    std::vector<float> row(static_cast<size_t>(columns));
    std::vector<FieldClass> classes(static_cast<size_t>(columns));
    long rowNumber = 0;
    bool more = firstIsData || ReadRecord(cursor, fields);
    for (; more; more = ReadRecord(cursor, fields), ++rowNumber) {
        int present = static_cast<int>(fields->size()) < columns ? static_cast<int>(fields->size()) : columns;
        for (int c = 0; c < present; ++c) {
            classes[c] = ReadField((*fields)[c], decimalComma, cursor->End, &row[c]);
            ColumnCounts& counts = table->Counts[c];
            counts.Numbers += classes[c] == NumberField;
            counts.Dates += classes[c] == DateTimeField;
            counts.Texts += classes[c] == TextField;
        }
        bool isPoint = xColumn == RowNumberColumn || (xColumn < present && classes[xColumn] == NumberField);
        if (!isPoint) {
            ++table->SkippedRows;
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            ColumnCounts& counts = table->Counts[c];
            if (c >= present) {
                row[c] = GapValue;
                ++counts.PointEmpty;
            } else {
                counts.PointEmpty += classes[c] == MissingField;
                counts.PointOther += classes[c] == TextField || classes[c] == DateTimeField;
            }
        }
        table->Cells.insert(table->Cells.end(), row.begin(), row.end());
        table->RowNumbers.push_back(static_cast<float>(rowNumber));
    }
    return rowNumber;
}

// One piece of the data rows read by a thread of its own.
struct RowPiece {
    TableCursor Cursor;   // the piece's text: whole lines
    TableRecord Table;    // its rows, counts and row numbers counted from its first record
    long Records = 0;     // records it read
    bool Quoted = false;  // it holds a quote, so its lines may not be records: read it again whole
    bool Failed = false;  // its memory could not be had
};

// Reads one piece: the same as the whole text would give for its lines, unless a quote stands in it.
static void ReadRowPiece(RowPiece* piece, std::vector<FieldSpan>* firstFields, int xColumn, bool decimalComma) {
    try {
        const size_t length = static_cast<size_t>(piece->Cursor.End - piece->Cursor.Next);
        if (std::memchr(piece->Cursor.Next, '"', length)) {
            piece->Quoted = true;
            return;
        }
        std::vector<FieldSpan> fields;
        if (firstFields)
            fields = *firstFields;
        piece->Records = ReadDataRows(&piece->Cursor, &fields, firstFields != nullptr, xColumn, decimalComma,
                                      &piece->Table);
    } catch (const std::bad_alloc&) {
        piece->Failed = true;
    }
}

// The cores this process may run on: those of its affinity mask, as taskset sets it.
static size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

// Reads every data row as ReadDataRows does; a text of many megabytes without quotes is split at line
// ends into pieces that the machine's cores read side by side, their rows then joined in order.
static void ReadAllDataRows(TableCursor* cursor, std::vector<FieldSpan>* fields, bool firstIsData, int xColumn,
                            bool decimalComma, TableRecord* table) {
    constexpr size_t PieceBytesMin = size_t(4) << 20;  // bytes below which a piece is not worth a thread
    constexpr size_t PieceRowsMax = size_t(1) << 24;   // a piece's row numbers stay exact as floats below this
    const size_t size = static_cast<size_t>(cursor->End - cursor->Next);
    size_t pieces = UsableCores();
    if (pieces > size / PieceBytesMin)
        pieces = size / PieceBytesMin;
    if (pieces < 2) {
        ReadDataRows(cursor, fields, firstIsData, xColumn, decimalComma, table);
        return;
    }
    std::vector<RowPiece> parts(pieces);
    const char* start = cursor->Next;
    size_t used = 0;
    for (size_t k = 0; k < pieces && start < cursor->End; ++k) {
        const char* end = cursor->End;
        if (k + 1 < pieces) {
            const char* guess = cursor->Next + size / pieces * (k + 1);
            const void* feed = guess < cursor->End ? std::memchr(guess, '\n', static_cast<size_t>(cursor->End - guess))
                                                   : nullptr;
            end = feed ? static_cast<const char*>(feed) + 1 : cursor->End;
        }
        if (end <= start)
            continue;
        parts[used].Cursor = *cursor;
        parts[used].Cursor.Next = start;
        parts[used].Cursor.End = end;
        parts[used].Table.Columns = table->Columns;
        parts[used].Table.Counts.assign(table->Counts.size(), ColumnCounts{0, 0, 0, 0, 0});
        ++used;
        start = end;
    }
    std::vector<std::thread> threads;
    bool started = true;
    try {
        for (size_t k = 1; k < used; ++k)
            threads.emplace_back(ReadRowPiece, &parts[k], nullptr, xColumn, decimalComma);
    } catch (const std::exception&) {
        started = false;  // no more threads: what runs is joined and the text read whole
    }
    ReadRowPiece(&parts[0], firstIsData ? fields : nullptr, xColumn, decimalComma);
    for (std::thread& thread : threads)
        thread.join();
    bool whole = !started;
    for (size_t k = 0; k < used; ++k) {
        if (parts[k].Failed)
            throw std::bad_alloc();
        whole = whole || parts[k].Quoted || static_cast<size_t>(parts[k].Records) > PieceRowsMax;
    }
    if (whole) {
        parts.clear();
        ReadDataRows(cursor, fields, firstIsData, xColumn, decimalComma, table);
        return;
    }
    size_t cells = 0, rows = 0;
    for (size_t k = 0; k < used; ++k) {
        cells += parts[k].Table.Cells.size();
        rows += parts[k].Table.RowNumbers.size();
    }
    table->Cells.reserve(table->Cells.size() + cells);
    table->RowNumbers.reserve(table->RowNumbers.size() + rows);
    double firstRecord = 0;  // the record number of the piece's first record
    for (size_t k = 0; k < used; ++k) {
        RowPiece& part = parts[k];
        table->Cells.insert(table->Cells.end(), part.Table.Cells.begin(), part.Table.Cells.end());
        std::vector<float>().swap(part.Table.Cells);
        for (float local : part.Table.RowNumbers)
            table->RowNumbers.push_back(static_cast<float>(firstRecord + local));
        for (size_t c = 0; c < table->Counts.size(); ++c) {
            ColumnCounts& sum = table->Counts[c];
            const ColumnCounts& add = part.Table.Counts[c];
            sum.Numbers += add.Numbers;
            sum.Dates += add.Dates;
            sum.Texts += add.Texts;
            sum.PointEmpty += add.PointEmpty;
            sum.PointOther += add.PointOther;
        }
        table->SkippedRows += part.Table.SkippedRows;
        firstRecord += static_cast<double>(part.Records);
    }
    cursor->Next = cursor->End;
}

// Ends the process as the loader ends it without memory: "Out of memory", code 3.
[[noreturn]] static void EndOutOfMemory() {
    ReleaseLongTable();
    ReleaseDataSet();
    WriteText("Out of memory\n");
    EndProcess(NoMemoryForDataStatus);
}

// Holds the rows first.. of the table as a long table, which the data set then shows.
static void StoreLongTable(const TableRecord& table, size_t first, int xColumn, const std::vector<int>& ys) {
    const size_t points = table.RowNumbers.size();
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    if (!StartLongTable(seriesCount, points - first))
        EndOutOfMemory();
    const size_t columns = static_cast<size_t>(table.Columns);
    float row[MaxSeries];
    for (size_t i = first; i < points; ++i) {
        const float* cells = table.Cells.data() + i * columns;
        for (int16_t s = 0; s < seriesCount; ++s)
            row[s] = cells[ys[s]];
        if (!AppendLongTableRow(xColumn == RowNumberColumn ? table.RowNumbers[i] : cells[xColumn], row))
            EndOutOfMemory();
    }
    if (!FinishLongTable())
        EndOutOfMemory();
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

// Reads a whole table held in memory into the DataSet and computes the full scale; 0 when it holds it,
// else the exit code after its message.
int LoadTableText(const char* text, size_t size, const TableRequest* request) {
    TablePlan.Held = 0;
    ReleaseLongTable();
    ClearDataSet();
    const char* source = request->SourceName ? request->SourceName : "";
    if (!text)
        size = 0;
    TableCursor cursor{text, text + size, ',', {}, false, 0};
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
    cursor.ReadsInPlace = cursor.Delimiter != ';' && size > 0 && text[size - 1] == '\n';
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

    try {
        ReadAllDataRows(&cursor, &fields, !header, xColumn, decimalComma, &table);
    } catch (const std::bad_alloc&) {
        EndOutOfMemory();
    }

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
    if (defaultY)
        ChooseDefaultYColumns(table.Counts, xColumn, &ys, nullptr);
    if (ys.empty() && table.RowNumbers.size() > 0) {
        ReportLine(source, "no number column to draw; choose the Y columns with -y");
        return UsageStatus;
    }
    if (table.RowNumbers.empty()) {
        WriteText("Number of data points is 0\n");
        return BadPointCountStatus;
    }

    // The newest LastRows rows when asked, every row otherwise: up to 16000 points into the DataSet,
    // more as a long table beside it.
    size_t points = table.RowNumbers.size();
    size_t first = request->LastRows > 0 && points > request->LastRows ? points - request->LastRows : 0;
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    if (points - first > static_cast<size_t>(MaxPoints)) {
        StoreLongTable(table, first, xColumn, ys);
    } else {
        const int16_t count = static_cast<int16_t>(points - first);
        AllocateDataSet(seriesCount, count);
        DataSet.SeriesCount = seriesCount;
        DataSet.PointCount = count;
        const size_t columns = static_cast<size_t>(table.Columns);
        for (int16_t i = 0; i < count; ++i) {
            const float* cells = table.Cells.data() + (first + i) * columns;
            DataSet.XValues[i] = xColumn == RowNumberColumn ? table.RowNumbers[first + i] : cells[xColumn];
            for (int16_t s = 0; s < seriesCount; ++s)
                DataSet.SeriesTable[s].Values[i] = cells[ys[s]];
        }
    }
    for (int16_t s = 0; s < seriesCount; ++s)
        StoreText(DataSet.SeriesTable[s].Name, NameSize, table.Names[ys[s]]);
    StoreText(DataSet.PlotTitle, TitleSize, source);
    StoreText(DataSet.XAxisTitle, TitleSize, xColumn == RowNumberColumn ? std::string() : table.Names[xColumn]);
    StoreText(DataSet.YAxisTitle, TitleSize, seriesCount == 1 ? table.Names[ys[0]] : std::string());
    ComputeFullScale();

    // The plan lines appended to the text are read with, and what the user does not see drawn.
    TablePlanRecord& plan = TablePlan;
    plan.Header = header ? 1 : 0;
    plan.DefaultY = defaultY ? 1 : 0;
    plan.EndsInRecord = endsInRecord ? 1 : 0;
    plan.Delimiter = cursor.Delimiter;
    plan.Columns = table.Columns;
    plan.XColumn = xColumn;
    plan.SeriesCount = seriesCount;
    for (int16_t s = 0; s < MaxSeries; ++s)
        plan.YColumns[s] = s < seriesCount ? ys[s] : 0;
    plan.LastRows = request->LastRows;
    plan.Points = static_cast<long>(points);
    plan.SkippedRows = table.SkippedRows;
    plan.Records = plan.Points + plan.SkippedRows;
    plan.UnreadColumns = table.UnreadColumns;
    plan.Source = source;
    plan.Names = std::move(table.Names);
    plan.Counts = std::move(table.Counts);
    plan.Held = 1;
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
    cursor.ReadsInPlace = false;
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
    if (!FinishLongTable())
        EndOutOfMemory();
}

// Appends the count new rows to the long table, keeping its newest keep rows when keep is not 0.
static void AppendToLongTable(const float* rows, size_t count, size_t keep) {
    const size_t width = static_cast<size_t>(TablePlan.SeriesCount) + 1;
    const size_t before = LongTable.RowCount;
    for (size_t i = 0; i < count; ++i)
        if (!AppendLongTableRow(rows[i * width], rows + i * width + 1))
            EndOutOfMemory();
    size_t from = before;
    if (keep > 0 && LongTable.RowCount > keep) {
        KeepNewestLongTableRows(keep);
        from = 0;
    }
    if (!ExtendLongTable(from))
        EndOutOfMemory();
}

TableAppendResult AppendTableLines(const char* text, size_t size) {
    TablePlanRecord& plan = TablePlan;
    if (!plan.Held || !plan.EndsInRecord || !text)
        return TableNeedsReload;
    if (size == 0)
        return TableAppended;
    TableCursor cursor{text, text + size, ',', {}, false, 0};
    SetDelimiter(&cursor, plan.Delimiter);
    cursor.ReadsInPlace = plan.Delimiter != ';' && text[size - 1] == '\n';
    if (std::memchr(text, '"', size) && !EndsOutsideQuotes(cursor))
        return TableNeedsReload;
    TableRecord table;
    table.Columns = plan.Columns;
    table.Counts.assign(static_cast<size_t>(plan.Columns), ColumnCounts{0, 0, 0, 0, 0});
    std::vector<FieldSpan> fields;
    std::vector<float> rows;
    try {
        ReadAllDataRows(&cursor, &fields, false, plan.XColumn, plan.Delimiter == ';', &table);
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
        // The new rows as X and one value a series; a row number counts on from the records before.
        const size_t count = table.RowNumbers.size();
        const size_t columns = static_cast<size_t>(plan.Columns);
        const size_t width = static_cast<size_t>(plan.SeriesCount) + 1;
        rows.resize(count * width);
        for (size_t i = 0; i < count; ++i) {
            const float* cells = table.Cells.data() + i * columns;
            rows[i * width] = plan.XColumn == RowNumberColumn
                                  ? static_cast<float>(static_cast<double>(plan.Records) + table.RowNumbers[i])
                                  : cells[plan.XColumn];
            for (int16_t s = 0; s < plan.SeriesCount; ++s)
                rows[i * width + 1 + s] = cells[plan.YColumns[s]];
        }
    } catch (const std::bad_alloc&) {
        EndOutOfMemory();
    }
    const size_t count = rows.size() / (static_cast<size_t>(plan.SeriesCount) + 1);
    plan.Points += static_cast<long>(count);
    plan.SkippedRows += table.SkippedRows;
    plan.Records += static_cast<long>(count) + table.SkippedRows;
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
