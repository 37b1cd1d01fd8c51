// The format an input is read in, told by its content before its name: text
// that is plainly a table (one delimiter splits its first records into the
// same number of fields, mostly numbers or times) is a table whatever its
// name; text whose fifth line is strictly a native count line is native;
// other text is left to the name. Rests on the number grammar and the time
// fields.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int ContentRecordsLooked = 100;     // records the table test looks at, at most
constexpr size_t ContentBytesLooked = 1 << 18;  // bytes of a file's start the decision reads, 256 KiB
constexpr char BlankRunDelimiter = ' ';       // the delimiter of a table split at runs of blanks and tabs

// ---- Records ------------------------------------------------------------

// What the content says: a table with its delimiter, native text, or nothing (the name decides).
enum ContentVerdict : uint8_t { ContentUndecided = 0, ContentTable = 1, ContentNative = 2 };

struct ContentDecision {
    uint8_t Verdict;  // a ContentVerdict, ContentUndecided
    char Delimiter;   // for a table: ',', ';', '\t' or BlankRunDelimiter; 0 otherwise
    int Preamble;     // for a table: records before the first of the common split (0 or 1), 0
};

// ---- Operations ---------------------------------------------------------

// Decides the format of text[0..size), the start of an input: plainly a table, else a strict native
// header, else undecided. A native file never passes the table test: its title, axis-title and names
// lines break every split.
ContentDecision DecideFormatByContent(const char* text, size_t size);
// True when the fifth line of text is a strict native count line: an integer with an optional sign and
// blanks around it, optionally a comma and a number (the X step), and nothing else.
bool HasStrictNativeHeader(const char* text, size_t size);
// The delimiter that splits text as a table plainly, 0 when none does: the delimiter of the records.
char TableDelimiterOf(const char* text, size_t size);
// True when text[0..size) holds more records than the decision looks at, so that nothing after it
// can change what DecideFormatByContent says of it.
bool ContentDecisionSettled(const char* text, size_t size);
