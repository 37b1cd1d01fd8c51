// curview-render: the viewer run on the headless screen with keys from the
// command line, writing the screen it shows at the end as a PNG. Rests on the
// viewer (app/app.h) and its command line's options (app/options.h), the
// headless screen (platform/headless.h), the screens it draws into
// (platform/screen.h), the standard streams made safe
// (platform/standard_streams.h), the exit statuses (platform/process.h) and
// the PNG encoder and the output file's replacement (output/output.h).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include "app/app.h"
#include "app/mouse_words.h"
#include "app/options.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/standard_streams.h"
#include "output/output.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* ProgramName = "curview-render";

// The usage text, in three parts: before the line of key names, which comes from the key
// table; between it and the option lines, which come from the option table; after them.
constexpr const char* UsageHead =
    "Usage: curview-render DATAFILE [KEY ...] -o OUT.png\n"
    "\n"
    "Runs curview on DATAFILE without a display, presses each KEY in order and\n"
    "writes the screen shown then, waiting for the next key, as a 640x480\n"
    "indexed-colour PNG (--scale N: N times as wide and high). The file is\n"
    "loaded exactly as curview loads it: the same messages on standard output\n"
    "and the same exit codes.\n"
    "\n"
    "The mouse, in pixels of the 640x480 screen, as words of exactly these forms:\n"
    "  Click@X,Y  DoubleClick@X,Y  Move@X,Y  Drag@X1,Y1:X2,Y2  RightDrag@X1,Y1:X2,Y2\n"
    "  Wheel@X,Y:N (N notches, below 0 out), Shift+Wheel@X,Y:N, Ctrl+Wheel@X,Y:N\n"
    "The keys c < > [ ] u U y + are typed as words and keep their case.\n"
    "\n"
    "KEY names, matched without regard to case:\n";
constexpr const char* UsageKeysTail =
    "Any other word types its characters one by one (12.5 types four keys;\n"
    "l and L, the log Y and X axis keys, keep their case).\n"
    "An Esc that ends the program writes the screen as it stood at that Esc;\n"
    "the keys after it are not pressed. The help screen, when it is up, is\n"
    "written as the text screen it shows.\n"
    "\n";
constexpr const char* UsageTail =
    "Every option but -o stands before DATAFILE, as curview takes it (-h too);\n"
    "-- ends them, and a DATAFILE of - is standard input. --follow is refused,\n"
    "as there is no window to follow a file in.\n"
    "\n"
    "OUT.png is replaced only by a complete picture; it must be a regular file\n"
    "or not exist yet (a symbolic link to a regular file is followed).\n"
    "Exit status: that of curview (0; 1 for a bad option or columns a table does\n"
    "not have or cannot draw; 2 to 4 for a data file it refuses), or 5 when the\n"
    "output path is missing or cannot be written.\n"
    "\n"
    "Example: curview-render data.txt F8 F10 2.5 Enter -o plot.png\n";

// ---- State --------------------------------------------------------------

// The screen as last shown before the keys were used up, and whether there is one.
// The viewer shows the screen only when no key waits, so this is taken at the end of the keys.
static uint8_t Snapshot[ScreenHeight][ScreenWidth];
static bool SnapshotTaken = false;
static bool KeysUsedUp = false;

// ---- Operations ---------------------------------------------------------

// The usage text, its key names line made from the key table (F1 to F10 as a run, then the
// others) and its option lines from the option table.
static std::string UsageText() {
    std::string text = UsageHead;
    text += std::string("  ") + KeyNameTable[0].Name + " ... " + KeyNameTable[FunctionKeyCount - 1].Name;
    for (int k = FunctionKeyCount; k < KeyNameCount; k++) {
        text += std::string(", ") + KeyNameTable[k].Name;
    }
    return text + "\n" + UsageKeysTail + OptionHelpLines(RenderProgram) + UsageTail;
}

// Appends the key codes that one command-line word stands for; a mouse word appends a KeyMouse
// for each of its events.
static void AddWordKeys(const char* word, std::vector<int>& keys, std::vector<MouseEvent>& mouse) {
    const size_t before = mouse.size();
    if (ParseMouseWord(word, &mouse)) {
        keys.insert(keys.end(), mouse.size() - before, KeyMouse);
        return;
    }
    for (const KeyNameRow& row : KeyNameTable) {
        if (strcasecmp(word, row.Name) == 0) {
            keys.push_back(row.Code);
            return;
        }
    }
    for (const char* c = word; *c != '\0'; c++) {
        keys.push_back(static_cast<unsigned char>(*c));
    }
}

// Keeps each screen shown until the keys are used up: the one shown at the read after the
// last key, or at an Esc that ends the program, as it stood then.
static void SnapshotAtPresent() {
    if (!KeysUsedUp) {
        RenderShownScreen(Snapshot);
        SnapshotTaken = true;
    }
}

// The read after the last key has shown its screen; later screens change nothing.
static void StopSnapshots() { KeysUsedUp = true; }

// Ends with a wrong command line: the message and the hint on standard error, status 5.
static int UsageProblem(const char* message) {
    fprintf(stderr, "%s: %s\n", ProgramName, message);
    fprintf(stderr, "Try '%s --help'.\n", ProgramName);
    return OutputProblemStatus;
}

// Ends with an output path that cannot take the picture: one line on standard error, status 5.
static int OutputProblem(const char* path, const std::string& reason) {
    fprintf(stderr, "%s: cannot write %s: %s\n", ProgramName, path, reason.c_str());
    return OutputProblemStatus;
}

// True when the output path names the data file itself, by whatever path: the same file (device and
// inode) reached through a link, another name or /proc, or standard input's file for a data file of -.
// A path that names no file yet cannot be the data file.
static bool OutputIsTheDataFile(const char* outputPath, const char* dataPath) {
    if (dataPath == nullptr) {
        return false;
    }
    struct stat output, data;
    if (stat(outputPath, &output) != 0) {
        return false;
    }
    bool fromInput = strcmp(dataPath, "-") == 0;
    if ((fromInput ? fstat(STDIN_FILENO, &data) : stat(dataPath, &data)) != 0) {
        return false;
    }
    return output.st_dev == data.st_dev && output.st_ino == data.st_ino;
}

// True when the command line asks for the help: --help anywhere, or -h first.
static bool HelpAsked(int argc, char* argv[]) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || (i == 1 && strcmp(argv[i], "-h") == 0)) {
            return true;
        }
    }
    return false;
}

// Takes -o and its path out of the command line, which may stand anywhere; the other words, the
// program's name first and a null last, are the options, the file and the keys. The problem with
// -o, or null.
static const char* TakeOutputPath(int argc, char* argv[], const char** outputPath, std::vector<char*>* words) {
    *outputPath = nullptr;
    *words = {argv[0]};
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return "-o needs the path of the PNG to write";
            }
            if (*outputPath != nullptr) {
                return "-o given more than once";
            }
            *outputPath = argv[++i];
        } else {
            words->push_back(argv[i]);
        }
    }
    words->push_back(nullptr);
    return nullptr;
}

// Runs the viewer on the headless screen with the keys and pointer events, keeping the screen it
// shows at the end in Snapshot; the viewer's status.
static int RunWithKeys(const std::vector<int>& keys, const std::vector<MouseEvent>& mouse) {
    HeadlessSetKeys(keys);
    HeadlessSetMouseEvents(mouse);
    HeadlessSetOnPresent(SnapshotAtPresent);
    HeadlessSetOnKeysUsedUp(StopSnapshots);
    int status = RunViewer();
    fflush(stdout);
    if (!SnapshotTaken) {
        RenderShownScreen(Snapshot);
    }
    return status;
}

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    // A file size limit makes the picture's write fail (EFBIG) instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    if (HelpAsked(argc, argv)) {
        return WriteInformationText(ProgramName, UsageText().c_str());
    }
    const char* outputPath = nullptr;
    std::vector<char*> words;
    if (const char* problem = TakeOutputPath(argc, argv, &outputPath, &words)) {
        return UsageProblem(problem);
    }
    int wordCount = static_cast<int>(words.size()) - 1;
    int optionStatus = ParseCommandLine(wordCount, words.data(), RenderProgram);
    if (optionStatus == RenderHelpStatus) {
        // -h after other options: the same help as -h first.
        return WriteInformationText(ProgramName, UsageText().c_str());
    }
    if (optionStatus != GoOnStatus) {
        return optionStatus;
    }
    std::vector<int> keys;
    std::vector<MouseEvent> mouse;
    for (int i = CommandLine.FileIndex + 1; i < wordCount; i++) {
        AddWordKeys(words[static_cast<size_t>(i)], keys, mouse);
    }
    if (outputPath == nullptr) {
        return UsageProblem("no output path: give -o OUT.png");
    }
    // NOTE: refused before the target is prepared: a picture written over its own data loses the data.
    if (OutputIsTheDataFile(outputPath, CommandLine.FileName)) {
        return OutputProblem(outputPath, "it is the data file");
    }
    ReplacementFile target;
    std::string problem;
    if (!PrepareReplacement(outputPath, &target, &problem)) {
        return OutputProblem(outputPath, problem);
    }
    int status = RunWithKeys(keys, mouse);
    FILE* picture = OpenReplacementStream(target, &problem);
    if (picture == nullptr ||
        !FinishReplacement(target, picture, WriteScaledIndexedPngStream(picture, Snapshot, CommandLine.Scale),
                           &problem)) {
        return OutputProblem(outputPath, problem);
    }
    return status;
}
