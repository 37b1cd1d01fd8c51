// curview-render: the viewer run on the headless screen with keys from the
// command line, writing the screen it shows at the end as a PNG. Rests on the
// viewer (app/app.h) and its command line's options (app/options.h), the
// headless screen (platform/headless.h) and the screens it draws into
// (platform/screen.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>
#include <unistd.h>
#include "app/app.h"
#include "app/options.h"
#include "platform/headless.h"
#include "platform/screen.h"

// ---- Constants ----------------------------------------------------------

constexpr int OutputProblemStatus = 5;  // exit status for a missing or unwritable output path

constexpr const char* UsageText =
    "Usage: curview-render DATAFILE [KEY ...] -o OUT.png\n"
    "\n"
    "Runs curview on DATAFILE without a display, presses each KEY in order and\n"
    "writes the screen shown then, waiting for the next key, as a 640x480\n"
    "indexed-colour PNG. The file is loaded exactly as curview loads it: the same\n"
    "messages on standard output and the same exit codes.\n"
    "\n"
    "KEY names, matched without regard to case:\n"
    "  F1 ... F10, Up, Down, Left, Right, Enter, Backspace, Esc, H\n"
    "Any other word types its characters one by one (12.5 types four keys).\n"
    "An Esc that ends the program writes the screen as it stood at that Esc;\n"
    "the keys after it are not pressed. The help screen, when it is up, is\n"
    "written as the text screen it shows.\n"
    "\n"
    "Options before DATAFILE are those of curview (see curview --help): -f FORMAT,\n"
    "-x COLUMN, --index, -y COLUMNS, --title, --xlabel, --ylabel; --follow is\n"
    "refused, as there is no window to follow a file in.\n"
    "\n"
    "-o OUT.png may come anywhere; --help anywhere prints this text.\n"
    "Exit status: that of curview (0, or 1 to 4 for a data file it refuses),\n"
    "or 5 when the output path is missing or cannot be written.\n"
    "\n"
    "Example: curview-render data.txt F8 F10 2.5 Enter -o plot.png\n";

// Key names, matched without regard to case, and the codes the command loop forms for them.
constexpr int KeyNameCount = 18;
constexpr const char* KeyNameTexts[KeyNameCount] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
                                                    "F10", "Up", "Down", "Left", "Right", "Enter", "Backspace",
                                                    "Esc", "H"};
constexpr int KeyNameCodes[KeyNameCount] = {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300,
                                            0x4400, 0x4800, 0x5000, 0x4B00, 0x4D00, 13,     8,      27,     'H'};

// ---- State --------------------------------------------------------------

// The screen as shown at the latest key read that counts, and whether it is final.
static uint8_t Snapshot[ScreenHeight][ScreenWidth];
static bool SnapshotTaken = false;
static bool KeysUsedUp = false;

// ---- Operations ---------------------------------------------------------

// Appends the key codes that one command-line word stands for.
static void AddWordKeys(const char* word, std::vector<int>& keys) {
    for (int k = 0; k < KeyNameCount; k++) {
        if (strcasecmp(word, KeyNameTexts[k]) == 0) {
            keys.push_back(KeyNameCodes[k]);
            return;
        }
    }
    for (const char* c = word; *c != '\0'; c++) {
        keys.push_back(static_cast<unsigned char>(*c));
    }
}

// Keeps the shown screen at every read until the keys are used up; an Esc that ends the program leaves it as it stood.
static void SnapshotAtKeyRead() {
    if (!KeysUsedUp) {
        RenderShownScreen(Snapshot);
        SnapshotTaken = true;
    }
}

// Keeps the shown screen at the first read after the last key; later reads change nothing.
static void SnapshotAtKeysUsedUp() {
    if (!KeysUsedUp) {
        RenderShownScreen(Snapshot);
        SnapshotTaken = true;
        KeysUsedUp = true;
    }
}

// Refuses an output path that cannot be opened for writing; leaves no new file behind.
static bool CheckWritable(const char* path) {
    bool existed = access(path, F_OK) == 0;
    FILE* file = fopen(path, "ab");
    if (file == nullptr) {
        return false;
    }
    fclose(file);
    if (!existed) {
        remove(path);
    }
    return true;
}

// Ends with an output problem: the message on standard error and status 5.
static int OutputProblem(const std::string& message) {
    fprintf(stderr, "curview-render: %s\n", message.c_str());
    fprintf(stderr, "Try 'curview-render --help'.\n");
    return OutputProblemStatus;
}

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || (i == 1 && strcmp(argv[i], "-h") == 0)) {
            fputs(UsageText, stdout);
            return 0;
        }
    }
    // -o and its path may stand anywhere; the other words are the options, the file and the keys.
    const char* outputPath = nullptr;
    std::vector<char*> words = {argv[0]};
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return OutputProblem("-o needs the path of the PNG to write");
            }
            if (outputPath != nullptr) {
                return OutputProblem("-o given more than once");
            }
            outputPath = argv[++i];
        } else {
            words.push_back(argv[i]);
        }
    }
    int wordCount = static_cast<int>(words.size());
    words.push_back(nullptr);
    int optionStatus = ParseCommandLine(wordCount, words.data(), RenderProgram);
    if (optionStatus == RenderHelpStatus) {
        // -h after other options: the same help as -h first.
        fputs(UsageText, stdout);
        return FinishStandardOutput("curview-render") ? 0 : 1;
    }
    if (optionStatus != GoOnStatus) {
        return optionStatus;
    }
    std::vector<int> keys;
    for (int i = CommandLine.FileIndex + 1; i < wordCount; i++) {
        AddWordKeys(words[static_cast<size_t>(i)], keys);
    }
    if (outputPath == nullptr) {
        return OutputProblem("no output path: give -o OUT.png");
    }
    if (!CheckWritable(outputPath)) {
        return OutputProblem(std::string("cannot write ") + outputPath + ": " + strerror(errno));
    }

    HeadlessSetKeys(keys);
    HeadlessSetOnKeyRead(SnapshotAtKeyRead);
    HeadlessSetOnKeysUsedUp(SnapshotAtKeysUsedUp);
    int status = RunViewer();
    fflush(stdout);

    if (!SnapshotTaken) {
        RenderShownScreen(Snapshot);
    }
    if (!WriteIndexedPng(outputPath, Snapshot)) {
        remove(outputPath);
        return OutputProblem(std::string("cannot write ") + outputPath);
    }
    return status;
}
