// The format told by content. The table test splits each of the first
// records (lines holding a record: empty lines and lines starting with '#'
// passed) at one delimiter, outside double quotes, and asks that they all
// have the same number of fields, at least two, bar one differing record at
// the end (a totals row), and that most fields after the first record are
// numbers or times. It is tried from the first record and, for a preamble or
// header line that splits otherwise, from the second. Rests on the number
// grammar (input/number_grammar.h), the count line's strict form
// (input/native_text.h) and the time fields (input/time_fields.h).
#include "input/format_decision.h"
#include <cstring>
#include "input/native_text.h"
#include "input/number_grammar.h"
#include "input/time_fields.h"

// ---- Constants ----------------------------------------------------------

constexpr char Delimiters[] = {',', ';', '\t', BlankRunDelimiter};  // tried in this order
constexpr int FieldLengthMax = 64;  // bytes of a field that the number and time tests look at

// ---- Records ------------------------------------------------------------

// One record of the text: where it starts and ends (its line feed excluded).
struct ContentRecord {
    const char* Start;  // first byte, null
    const char* End;    // one past its last byte, null
};

// The records the table test looks at.
struct ContentRecords {
    ContentRecord Records[ContentRecordsLooked + 1];  // in order
    int Count;                                        // records found, 0
};

// What one split of the records gave.
struct SplitCount {
    int Fields;      // fields of each record, 0 when the records differ
    long Values;     // fields after the first record that are numbers or times, 0
    long AllFields;  // fields after the first record, 0
};

// ---- Operations ---------------------------------------------------------

// True for a line that holds no record: empty, blanks only, or starting with '#'.
static bool HoldsNoRecord(const char* start, const char* end) {
    const char* p = start;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r'))
        ++p;
    return p == end || *p == '#';
}

// The records of the text's start, a byte order mark passed; a record in quotes goes on over line ends.
static void FindRecords(const char* text, size_t size, ContentRecords* out) {
    const char* p = text;
    const char* end = text + size;
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    out->Count = 0;
    while (p < end && out->Count <= ContentRecordsLooked) {
        const char* start = p;
        bool quoted = false;
        while (p < end && (quoted || *p != '\n')) {
            if (*p == '"')
                quoted = !quoted;
            ++p;
        }
        const char* stop = p;
        if (stop > start && stop[-1] == '\r')
            --stop;
        if (p < end)
            ++p;
        else if (quoted)
            break;  // a record cut by the end of what was read says nothing
        if (!HoldsNoRecord(start, stop))
            out->Records[out->Count++] = ContentRecord{start, stop};
    }
}

// True when the field is a number as the reader takes one (blanks and quotes around it allowed, a
// decimal comma in a ';' table, thousands separators inside quotes) or a time.
static bool FieldIsValue(const char* start, const char* end, char delimiter) {
    while (start < end && (*start == ' ' || *start == '\t'))
        ++start;
    while (end > start && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    bool quoted = false;
    if (end - start >= 2 && *start == '"' && end[-1] == '"') {
        ++start;
        --end;
        quoted = true;
    }
    if (start == end || end - start > FieldLengthMax)
        return false;
    char field[FieldLengthMax + 1];
    size_t length = 0;
    for (const char* p = start; p < end; ++p) {
        if (*p == ',' && delimiter == ';')
            field[length++] = '.';
        else if (*p != ',' || !quoted)
            field[length++] = *p;
    }
    field[length] = '\0';
    NumberScan scan = ReadNumberBefore(field, field + length);
    if (scan.End != field) {
        const char* rest = scan.End;
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        if (*rest == '\0')
            return true;
    }
    return ClassifyTimeField(start, size_t(end - start)) != 0;
}

// Splits one record at the delimiter outside quotes (at runs of blanks and tabs for BlankRunDelimiter,
// leading and trailing ones passed); returns the number of fields and counts its values.
static int SplitRecord(const ContentRecord& record, char delimiter, long* values) {
    const char* p = record.Start;
    const char* end = record.End;
    const bool blanks = delimiter == BlankRunDelimiter;
    if (blanks)
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    int fields = 0;
    while (p <= end) {
        const char* start = p;
        bool quoted = false;
        while (p < end && (quoted || (blanks ? (*p != ' ' && *p != '\t') : *p != delimiter))) {
            if (*p == '"')
                quoted = !quoted;
            ++p;
        }
        ++fields;
        if (FieldIsValue(start, p, delimiter))
            ++*values;
        if (p >= end)
            break;
        ++p;
        if (blanks) {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            if (p >= end)
                break;
        }
    }
    return fields;
}

// The split of records first..count-1 at the delimiter: the common number of fields (0 when they
// differ, a last differing record allowed), and the values after the first of them.
static SplitCount SplitRecords(const ContentRecords& records, int first, char delimiter) {
    SplitCount split = {0, 0, 0};
    int common = 0;
    int counted = records.Count > ContentRecordsLooked ? ContentRecordsLooked : records.Count;
    for (int r = first; r < counted; ++r) {
        long values = 0;
        int fields = SplitRecord(records.Records[r], delimiter, &values);
        if (r == first) {
            common = fields;
            continue;
        }
        if (fields != common) {
            // One differing record may end what was looked at: a totals row.
            if (r == counted - 1 && counted == records.Count)
                break;
            return split;
        }
        split.Values += values;
        split.AllFields += fields;
    }
    split.Fields = common;
    return split;
}

// True when the split makes a table: two records at least, two fields at least, mostly values.
static bool SplitIsTable(const SplitCount& split) {
    return split.Fields >= 2 && split.AllFields > 0 && split.Values * 2 > split.AllFields;
}

// The delimiter that splits the records plainly as a table, from the first record or the second;
// 0 when none does. first is the records before the table's first (0 or 1).
static char FindTableSplit(const char* text, size_t size, int* first) {
    static ContentRecords records;
    FindRecords(text, size, &records);
    for (*first = 0; *first <= 1; ++*first) {
        if (records.Count - *first < 2)
            break;
        for (char delimiter : Delimiters)
            if (SplitIsTable(SplitRecords(records, *first, delimiter)))
                return delimiter;
    }
    *first = 0;
    return 0;
}

char TableDelimiterOf(const char* text, size_t size) {
    int first = 0;
    return FindTableSplit(text, size, &first);
}

bool HasStrictNativeHeader(const char* text, size_t size) {
    const char* p = text;
    const char* end = text + size;
    for (int line = 0; line < 4; ++line) {
        const void* feed = std::memchr(p, '\n', size_t(end - p));
        if (!feed)
            return false;
        p = static_cast<const char*>(feed) + 1;
    }
    const void* feed = std::memchr(p, '\n', size_t(end - p));
    const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
    char line[FieldLengthMax + 1];
    size_t length = 0;
    for (const char* c = p; c < lineEnd; ++c) {
        if (*c == '\r')
            continue;
        if (length >= FieldLengthMax)
            return false;
        line[length++] = *c;
    }
    line[length] = '\0';
    return IsStrictCountLine(line, length);
}

ContentDecision DecideFormatByContent(const char* text, size_t size) {
    if (!text)
        return ContentDecision{ContentUndecided, 0, 0};
    int first = 0;
    const char delimiter = FindTableSplit(text, size, &first);
    if (delimiter != 0)
        return ContentDecision{ContentTable, delimiter, first};
    if (HasStrictNativeHeader(text, size))
        return ContentDecision{ContentNative, 0, 0};
    return ContentDecision{ContentUndecided, 0, 0};
}

bool ContentDecisionSettled(const char* text, size_t size) {
    if (!text)
        return false;
    ContentRecords records;
    FindRecords(text, size, &records);
    return records.Count > ContentRecordsLooked;
}
