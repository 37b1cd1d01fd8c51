// curview-render: the viewer run on the headless screen with keys from the
// command line, writing the screen it shows at the end as a PNG. Rests on the
// viewer (app/app.h), the headless screen (platform/headless.h) and the
// screens it draws into (platform/screen.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>
#include <unistd.h>
#include "app/app.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/screen.h"

// ---- Constants ----------------------------------------------------------

constexpr int OutputProblemStatus = 5;  // exit status for a missing or unwritable output path

// The usage text around the line of key names, which comes from the key table.
constexpr const char* UsageHead =
    "Usage: curview-render DATAFILE [KEY ...] -o OUT.png\n"
    "\n"
    "Runs curview on DATAFILE without a display, presses each KEY in order and\n"
    "writes the screen shown then, waiting for the next key, as a 640x480\n"
    "indexed-colour PNG. The file is loaded exactly as curview loads it: the same\n"
    "messages on standard output and the same exit codes.\n"
    "\n"
    "KEY names, matched without regard to case:\n";
constexpr const char* UsageTail =
    "Any other word types its characters one by one (12.5 types four keys).\n"
    "An Esc that ends the program writes the screen as it stood at that Esc;\n"
    "the keys after it are not pressed. The help screen, when it is up, is\n"
    "written as the text screen it shows.\n"
    "\n"
    "-o OUT.png may come anywhere; --help anywhere prints this text.\n"
    "Exit status: that of curview (0, or 1 to 4 for a data file it refuses),\n"
    "or 5 when the output path is missing or cannot be written.\n"
    "\n"
    "Example: curview-render data.txt F8 F10 2.5 Enter -o plot.png\n";

// ---- State --------------------------------------------------------------

// The screen as shown at the latest key read that counts, and whether it is final.
static uint8_t Snapshot[ScreenHeight][ScreenWidth];
static bool SnapshotTaken = false;
static bool KeysUsedUp = false;

// ---- Operations ---------------------------------------------------------

// The usage text, its key names line made from the key table: F1 to F10 as a run, then the others.
static std::string UsageText() {
    std::string text = UsageHead;
    text += std::string("  ") + KeyNameTable[0].Name + " ... " + KeyNameTable[FunctionKeyCount - 1].Name;
    for (int k = FunctionKeyCount; k < KeyNameCount; k++) {
        text += std::string(", ") + KeyNameTable[k].Name;
    }
    return text + "\n" + UsageTail;
}

// Appends the key codes that one command-line word stands for.
static void AddWordKeys(const char* word, std::vector<int>& keys) {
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
            fputs(UsageText().c_str(), stdout);
            return 0;
        }
    }
    const char* outputPath = nullptr;
    char* dataFile = nullptr;
    std::vector<int> keys;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return OutputProblem("-o needs the path of the PNG to write");
            }
            if (outputPath != nullptr) {
                return OutputProblem("-o given more than once");
            }
            outputPath = argv[++i];
        } else if (dataFile == nullptr) {
            dataFile = argv[i];
        } else {
            AddWordKeys(argv[i], keys);
        }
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
    char* viewerArgs[3] = {argv[0], dataFile, nullptr};
    int status = ViewerMain(dataFile != nullptr ? 2 : 1, viewerArgs);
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
