// The input the command line names, read into the DataSet. A regular file in
// the native format is opened and loaded exactly as it always was; a table,
// and anything read as a stream (standard input, a pipe, a FIFO, a device),
// is first read whole into memory. Rests on the native loader (app/app.h),
// the table reader, the stream reading, the platform's text file, console and
// process ending.
#include "input/input_source.h"
#include <strings.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include "app/app.h"
#include "input/stream_input.h"
#include "input/table_reader.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/text_file.h"

// ---- Constants ----------------------------------------------------------

// File name endings the auto rule reads as tables, told without regard to case.
constexpr int TableEndingCount = 3;
constexpr const char* TableEndings[TableEndingCount] = {".csv", ".tsv", ".tab"};
constexpr uint8_t TableEndingFormats[TableEndingCount] = {CsvFormat, TsvFormat, TsvFormat};

// ---- Operations ---------------------------------------------------------

// The format the auto rule gives a file name.
uint8_t FormatForName(const char* path) {
    size_t length = std::strlen(path);
    for (int k = 0; k < TableEndingCount; ++k) {
        size_t ending = std::strlen(TableEndings[k]);
        if (length >= ending && strcasecmp(path + length - ending, TableEndings[k]) == 0)
            return TableEndingFormats[k];
    }
    return NativeFormat;
}

// The name an input is shown and reported by.
const char* InputDisplayName(const char* path) { return std::strcmp(path, "-") == 0 ? StandardInputName : path; }

// Ends the process when columns are asked of an input read natively: the options have no meaning there.
void RefuseColumnsOfNativeInput(const char* name) {
    if (!CommandLine.XColumn && !CommandLine.YColumns)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: -x, --index and -y choose columns of a table; this input is read as a native data file\n",
                 CommandLineProgramName(CommandLine.Program), name);
    WriteUsageLine(CommandLine.Program);
    EndProcess(UsageStatus);
}

// The table reader's kind for a table format.
static uint8_t TableFormatOf(uint8_t format) {
    return format == TsvFormat ? TsvTable : format == WhitespaceFormat ? WhitespaceTable : CsvTable;
}

// Reads text held in memory in the given format into the DataSet; 0, or the status to end with.
int LoadInputText(const char* text, size_t size, uint8_t format, const char* name) {
    if (format == NativeFormat || format == AutoFormat) {
        TextFile file;
        if (!OpenTextBuffer(&file, text, size))
            ReportOpenFailure(name);
        LoadDataFile(&file);
        return 0;
    }
    TableRequest request = {TableFormatOf(format), CommandLine.XColumn, CommandLine.YColumns, name, CommandLine.Follow, 0,
                             CommandLine.LastRows};
    int status = LoadTableText(text, size, &request);
    if (status == UsageStatus)
        WriteUsageLine(CommandLine.Program);
    return status;
}

// Copies an option's text over a title, cut to its room; a title the option does not name stays.
static void OverwriteTitle(char* title, const char* text) {
    if (!text)
        return;
    std::snprintf(title, TitleSize, "%s", text);
}

void ApplyTitleOptions() {
    OverwriteTitle(DataSet.PlotTitle, CommandLine.Title);
    OverwriteTitle(DataSet.XAxisTitle, CommandLine.XLabel);
    OverwriteTitle(DataSet.YAxisTitle, CommandLine.YLabel);
}

// Ends the process with status unless it is 0.
static void EndUnlessLoaded(int status) {
    if (status != 0)
        EndProcess(status);
}

// Loads a regular native file exactly as the viewer always has, from the descriptor it was opened
// on (one open, so a file replaced meanwhile cannot give a mix), then applies the title options.
static void LoadNativeFile(int descriptor, const char* path) {
    TextFile file;
    if (!OpenTextDescriptor(&file, descriptor, path))
        ReportOpenFailure(path);
    LoadDataFile(&file);
    ApplyTitleOptions();
}

// The format the input at path is read in before its text is seen.
uint8_t CommandLineFormat(const char* path) {
    if (CommandLine.Format != AutoFormat)
        return CommandLine.Format;
    return std::strcmp(path, "-") == 0 ? uint8_t(NativeFormat) : FormatForName(path);
}

// Reads the input the command line names into the DataSet and applies the title options.
void LoadCommandLineInput() {
    const char* path = CommandLine.FileName;
    const char* name = InputDisplayName(path);
    bool standardInput = std::strcmp(path, "-") == 0;
    uint8_t format = CommandLineFormat(path);
    if (format == NativeFormat)
        RefuseColumnsOfNativeInput(name);

    bool regular = false;
    int descriptor = standardInput ? STDIN_FILENO : OpenInputPath(path, &regular);
    if (descriptor < 0)
        ReportOpenFailure(path);
    DisplaySetDocumentName(name);

    if (regular && format == NativeFormat) {
        // A native file is read as it always was, straight from the file.
        LoadNativeFile(descriptor, path);
        return;
    }

    StreamText text = {nullptr, 0};
    if (regular)
        ReadRegularFileOn(descriptor, path, name, &text);
    else
        ReadStreamToEnd(descriptor, path, name, &text);
    if (!standardInput)
        close(descriptor);
    if (format != NativeFormat && CommandLine.Format == AutoFormat && LooksLikeNativeFile(text.Bytes, text.Size)) {
        // A native file under a table's name is read natively, from the text already read.
        RefuseColumnsOfNativeInput(name);
        format = NativeFormat;
    }
    int status = LoadInputText(text.Bytes ? text.Bytes : "", text.Size, format, name);
    ReleaseStreamText(&text);
    EndUnlessLoaded(status);
    ApplyTitleOptions();
}
