// The input a request names, read into the DataSet. A regular file in the
// native format is opened and loaded exactly as it always was; a regular
// table file is mapped and read where it lies; a table on a stream (standard
// input, a pipe, a FIFO, a device) is read in chunks as it arrives; compressed
// or UTF-16 text, and a native text on a stream, is first read whole into
// memory. Every failure is answered, never ended.
// Rests on the native loader (app/app.h), the table reader, the native check,
// the mapped text, the stream reading, the platform's text file and display.
#include "input/input_source.h"
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "app/app.h"
#include "input/compressed_text.h"
#include "input/format_decision.h"
#include "input/mapped_text.h"
#include "input/native_text.h"
#include "input/table_reports.h"
#include "input/text_encoding.h"
#include "input/stream_chunks.h"
#include "input/stream_input.h"
#include "input/table_reader.h"
#include "longdata/long_table.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/text_file.h"

// ---- Constants ----------------------------------------------------------

// File name endings the auto rule reads as tables, told without regard to case.
constexpr int TableEndingCount = 3;
constexpr const char* TableEndings[TableEndingCount] = {".csv", ".tsv", ".tab"};
constexpr uint8_t TableEndingFormats[TableEndingCount] = {CsvFormat, TsvFormat, TsvFormat};

// ---- Records ------------------------------------------------------------

// Where a mapped input's text is read from, and what is done with it.
struct MappedInputRecord {
    int Descriptor;         // the input's descriptor, never closed here
    off_t Offset;           // the byte of the file its text starts at (standard input may stand past its start)
    bool NativeReadsWhole;  // true: text that is read natively is read from the mapping; false: not mapped
};

// ---- Operations ---------------------------------------------------------

uint8_t FormatForName(const char* path) {
    size_t length = std::strlen(path);
    for (int k = 0; k < TableEndingCount; ++k) {
        size_t ending = std::strlen(TableEndings[k]);
        if (length >= ending && strcasecmp(path + length - ending, TableEndings[k]) == 0)
            return TableEndingFormats[k];
    }
    return NativeFormat;
}

const char* InputDisplayName(const char* path) { return std::strcmp(path, "-") == 0 ? StandardInputName : path; }

// NOTE: the options have no meaning for a native input: asking them is refused, not ignored.
InputResult RefuseColumnsOfNativeInput(const InputRequest& request, const char* name) {
    if (!request.XColumn && !request.YColumns)
        return InputResult{};
    return InputFailure(UsageStatus,
                        std::string(request.ProgramName) + ": " + name +
                            ": -x, --index and -y choose columns of a table; this input is read as a native data"
                            " file\n",
                        true);
}

// The table reader's kind for a table format.
static uint8_t TableFormatOf(uint8_t format) {
    return format == TsvFormat ? TsvTable : format == WhitespaceFormat ? WhitespaceTable : CsvTable;
}

InputResult LoadInputText(const InputRequest& request, const char* text, size_t size, uint8_t format,
                          const char* name, bool quiet) {
    if ((format == NativeFormat || format == AutoFormat) && request.By)
        return InputFailure(UsageStatus, ReportLineText(name, "--by splits a table, and this is read as a native "
                                                              "data file; give -f csv if it is a table"), true);
    if (format == NativeFormat || format == AutoFormat) {
        TextFile file;
        if (!OpenTextBuffer(&file, text, size))
            return OpenFailure(name);
        return ReadDataFile(&file);
    }
    TableRequest table = {TableFormatOf(format), request.XColumn, request.YColumns, name, request.Follow,
                          uint8_t(quiet ? 1 : 0), request.LastRows, request.TimeFormat, request.Utc,
                          request.LastMicros};
    if (request.Delimiter == ',' || request.Delimiter == ';')
        table.Delimiter = request.Delimiter;
    table.Preamble = request.Preamble;
    table.By = request.By;
    table.Progress = request.Progress;
    InputResult result;
    LoadTableText(text, size, &table, &result);
    return result;
}

// Copies an option's text over a title, cut to its room; a title the option does not name stays.
static void OverwriteTitle(char* title, const char* text) {
    if (!text)
        return;
    std::snprintf(title, TitleSize, "%s", text);
}

void ApplyRequestTitles(const InputRequest& request) {
    OverwriteTitle(DataSet.PlotTitle, request.Title);
    OverwriteTitle(DataSet.XAxisTitle, request.XLabel);
    OverwriteTitle(DataSet.YAxisTitle, request.YLabel);
}

// Loads a regular native file exactly as the viewer always has, from the descriptor it was opened
// on (one open, so a file replaced meanwhile cannot give a mix).
static InputResult LoadNativeFile(int descriptor, const char* path) {
    TextFile file;
    if (!OpenTextDescriptor(&file, descriptor, path))
        return OpenFailure(path);
    return ReadDataFile(&file);
}

// The table format a delimiter stands for.
static uint8_t FormatOfDelimiter(char delimiter) {
    return delimiter == '\t' ? uint8_t(TsvFormat) : delimiter == BlankRunDelimiter ? uint8_t(WhitespaceFormat)
                                                                              : uint8_t(CsvFormat);
}

uint8_t RequestedFormat(const InputRequest& request) {
    if (request.Format != AutoFormat)
        return request.Format;
    if (request.Delimiter != 0)
        return FormatOfDelimiter(request.Delimiter);
    return std::strcmp(request.Path, "-") == 0 ? uint8_t(NativeFormat) : FormatForName(request.Path);
}

uint8_t FormatOfContent(const char* text, size_t size, uint8_t byName, InputRequest* request) {
    const ContentDecision decision = DecideFormatByContent(text, size);
    if (decision.Verdict == ContentTable) {
        request->Delimiter = decision.Delimiter;
        request->Preamble = decision.Preamble;
        return FormatOfDelimiter(decision.Delimiter);
    }
    return decision.Verdict == ContentNative ? uint8_t(NativeFormat) : byName;
}

bool ContentTells(const InputRequest& request) {
    return request.Format == AutoFormat && request.Delimiter == 0;
}

// Reads the text of an input that is not a regular native file, and loads it: a table on a stream in
// chunks as it arrives (input/stream_chunks.h), anything else whole; a native file under a table's name
// is read natively, from the text already read.
static InputResult LoadWholeText(const InputRequest& request, int descriptor, bool regular, uint8_t format) {
    const char* name = InputDisplayName(request.Path);
    StreamText text = {nullptr, 0};
    bool loaded = false;
    InputResult result = regular ? ReadRegularFileOn(descriptor, request.Path, name, &text)
                                 : LoadStreamInChunks(request, descriptor, format, &text, &loaded);
    if (std::strcmp(request.Path, "-") != 0)
        close(descriptor);
    if (loaded)
        return result;
    const uint8_t compression = result.Status == 0 ? CompressionOf(text.Bytes, text.Size) : uint8_t(NotCompressed);
    if (compression != NotCompressed)
        result = DecompressText(compression, request.ProgramName, name, &text);
    const uint8_t encoding = result.Status == 0 ? EncodingOf(text.Bytes, text.Size) : uint8_t(Utf8Text);
    if (encoding != Utf8Text)
        result = DecodeUtf16Text(encoding, request.ProgramName, name, &text);
    InputRequest told = request;
    if (result.Status == 0 && ContentTells(request))
        format = FormatOfContent(text.Bytes, text.Size, format, &told);
    if (result.Status == 0 && format == NativeFormat)
        result = RefuseColumnsOfNativeInput(request, name);
    if (result.Status == 0)
        result = LoadInputText(told, text.Bytes ? text.Bytes : "", text.Size, format, name, false);
    ReleaseStreamText(&text);
    return result;
}

// The failure of a file that was cut short while its rows were read where they lie.
static InputResult ShrunkFileFailure(const char* name) {
    return InputFailure(CannotOpenStatus,
                        std::string("curview: ") + name +
                            ": the file was cut short while it was read; stopped reading, open it again once it is"
                            " written\n",
                        true);
}

// Reads a regular file where it lies, mapped, with the steps LoadWholeText takes on its text; mapped is
// false, with nothing done, when the file cannot be mapped, its text is compressed or UTF-16, or it is
// read natively and the input asks so (it is then read as before). The rows are read quietly under the
// mapping's guard and the messages written only once the text read is known to be the file's.
static InputResult LoadMappedFile(const InputRequest& request, const MappedInputRecord& input, uint8_t format,
                                  bool* mapped) {
    const char* name = InputDisplayName(request.Path);
    MappedText file;
    *mapped = MapTextFile(input.Descriptor, request.Path, &file) && input.Offset >= 0 &&
              size_t(input.Offset) <= file.Size;
    if (!*mapped)
        return InputResult{};
    const char* text = file.Bytes + input.Offset;
    const size_t size = file.Size - size_t(input.Offset);
    InputRequest told = request;
    InputResult result;
    // Every byte of the mapping is read under its guard, the first ones that tell the format too.
    const bool whole = ReadMappedText(file, input.Descriptor, [&] {
        *mapped = CompressionOf(text, size) == NotCompressed && EncodingOf(text, size) == Utf8Text;
        if (*mapped && ContentTells(request))
            format = FormatOfContent(text, size, format, &told);
        *mapped = *mapped && (format != NativeFormat || input.NativeReadsWhole);
        if (*mapped && format == NativeFormat)
            result = RefuseColumnsOfNativeInput(request, name);
        if (*mapped && result.Status == 0)
            result = LoadInputText(told, text, size, format, name, true);
    });
    if (!*mapped && whole)
        return InputResult{};
    *mapped = true;
    if (!whole) {
        ReleaseLongTable();
        ClearDataSet();
        return ShrunkFileFailure(name);
    }
    if (format != NativeFormat) {
        WriteInputMessage(&result);
        if (result.Status == 0)
            ReportTablePlan();
    }
    // NOTE: the mapping is given back here, before the picture; its pages stay in the page cache.
    return result;
}

// Reads a regular file that is not read natively where it lies, else whole.
static InputResult LoadTableFile(const InputRequest& request, int descriptor, uint8_t format) {
    bool mapped = false;
    InputResult result = LoadMappedFile(request, MappedInputRecord{descriptor, 0, true}, format, &mapped);
    if (!mapped)
        return LoadWholeText(request, descriptor, true, format);
    close(descriptor);
    return result;
}

// Reads standard input: a table in a regular file where it lies, from where standard input stands;
// anything else, a native text among them, as a stream, as it always was.
static InputResult LoadStandardInput(const InputRequest& request, uint8_t format) {
    struct stat status;
    bool mapped = false;
    InputResult result;
    if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
        const MappedInputRecord input{STDIN_FILENO, lseek(STDIN_FILENO, 0, SEEK_CUR), false};
        result = LoadMappedFile(request, input, format, &mapped);
    }
    return mapped ? result : LoadWholeText(request, STDIN_FILENO, false, format);
}

InputResult LoadInput(const InputRequest& request) {
    const char* path = request.Path;
    const char* name = InputDisplayName(path);
    bool standardInput = std::strcmp(path, "-") == 0;
    uint8_t format = RequestedFormat(request);
    if (format == NativeFormat && !ContentTells(request)) {
        InputResult refused = RefuseColumnsOfNativeInput(request, name);
        if (refused.Status != 0)
            return refused;
    }
    bool regular = false;
    int descriptor = standardInput ? STDIN_FILENO : OpenInputPath(path, &regular);
    if (descriptor < 0)
        return OpenFailure(path);
    DisplaySetDocumentName(name);
    MarkReadBegun(request.Progress);
    // A regular file's start tells whether it is compressed and, before its name does, its format; a
    // native one is then read as it always was, straight from the file (pread leaves the descriptor
    // where it was). Compressed data are told after they are undone.
    InputRequest told = request;
    bool whole = !regular || format != NativeFormat;
    if (regular) {
        static char start[ContentBytesLooked];
        const ssize_t got = pread(descriptor, start, sizeof start, 0);
        const size_t size = got > 0 ? size_t(got) : 0;
        if (CompressionOf(start, size) != NotCompressed || EncodingOf(start, size) != Utf8Text) {
            whole = true;
        } else if (ContentTells(request)) {
            format = FormatOfContent(start, size, format, &told);
            whole = format != NativeFormat;
        }
    }
    InputResult result;
    if (!whole)
        result = RefuseColumnsOfNativeInput(request, name);
    if (result.Status == 0)
        result = !whole          ? LoadNativeFile(descriptor, path)
                 : regular       ? LoadTableFile(told, descriptor, format)
                 : standardInput ? LoadStandardInput(told, format)
                                 : LoadWholeText(told, descriptor, regular, format);
    else
        close(descriptor);
    if (result.Status == 0)
        ApplyRequestTitles(request);
    return result;
}
