// The input a request names, read into the DataSet. A regular file in the
// native format is opened and loaded exactly as it always was; a table, and
// anything read as a stream (standard input, a pipe, a FIFO, a device), is
// first read whole into memory. Every failure is answered, never ended.
// Rests on the native loader (app/app.h), the table reader, the native check,
// the stream reading, the platform's text file and display.
#include "input/input_source.h"
#include <strings.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "app/app.h"
#include "input/native_text.h"
#include "input/stream_input.h"
#include "input/table_reader.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/text_file.h"

// ---- Constants ----------------------------------------------------------

// File name endings the auto rule reads as tables, told without regard to case.
constexpr int TableEndingCount = 3;
constexpr const char* TableEndings[TableEndingCount] = {".csv", ".tsv", ".tab"};
constexpr uint8_t TableEndingFormats[TableEndingCount] = {CsvFormat, TsvFormat, TsvFormat};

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
    if (format == NativeFormat || format == AutoFormat) {
        TextFile file;
        if (!OpenTextBuffer(&file, text, size))
            return OpenFailure(name);
        return ReadDataFile(&file);
    }
    TableRequest table = {TableFormatOf(format), request.XColumn, request.YColumns, name, request.Follow,
                          uint8_t(quiet ? 1 : 0), request.LastRows, request.TimeFormat, request.Utc,
                          request.LastMicros};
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

uint8_t RequestedFormat(const InputRequest& request) {
    if (request.Format != AutoFormat)
        return request.Format;
    return std::strcmp(request.Path, "-") == 0 ? uint8_t(NativeFormat) : FormatForName(request.Path);
}

// Reads the whole text of an input that is not a regular native file, and loads it: a native file under
// a table's name is read natively, from the text already read.
static InputResult LoadWholeText(const InputRequest& request, int descriptor, bool regular, uint8_t format) {
    const char* name = InputDisplayName(request.Path);
    StreamText text = {nullptr, 0};
    InputResult result = regular ? ReadRegularFileOn(descriptor, request.Path, name, &text)
                                 : ReadStreamToEnd(descriptor, request.Path, name, &text);
    if (std::strcmp(request.Path, "-") != 0)
        close(descriptor);
    if (result.Status == 0 && format != NativeFormat && request.Format == AutoFormat &&
        LooksLikeNativeFile(text.Bytes, text.Size)) {
        result = RefuseColumnsOfNativeInput(request, name);
        format = NativeFormat;
    }
    if (result.Status == 0)
        result = LoadInputText(request, text.Bytes ? text.Bytes : "", text.Size, format, name, false);
    ReleaseStreamText(&text);
    return result;
}

InputResult LoadInput(const InputRequest& request) {
    const char* path = request.Path;
    const char* name = InputDisplayName(path);
    bool standardInput = std::strcmp(path, "-") == 0;
    uint8_t format = RequestedFormat(request);
    if (format == NativeFormat) {
        InputResult refused = RefuseColumnsOfNativeInput(request, name);
        if (refused.Status != 0)
            return refused;
    }
    bool regular = false;
    int descriptor = standardInput ? STDIN_FILENO : OpenInputPath(path, &regular);
    if (descriptor < 0)
        return OpenFailure(path);
    DisplaySetDocumentName(name);
    // A native file is read as it always was, straight from the file.
    InputResult result = regular && format == NativeFormat ? LoadNativeFile(descriptor, path)
                                                           : LoadWholeText(request, descriptor, regular, format);
    if (result.Status == 0)
        ApplyRequestTitles(request);
    return result;
}
