// curview-render: the viewer run on the headless screen with keys from the
// command line, writing the screen it shows at the end as a PNG. Rests on the
// viewer (app/app.h), the headless screen (platform/headless.h), the screens
// it draws into (platform/screen.h), the standard streams made safe
// (platform/standard_streams.h) and the PNG file's replacement (tools/png_output.h).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>
#include "app/app.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "platform/standard_streams.h"
#include "tools/png_output.h"

// ---- Constants ----------------------------------------------------------

constexpr int OutputProblemStatus = 5;  // exit status for a missing or unwritable output path
constexpr const char* ProgramName = "curview-render";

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

// The screen as last shown before the keys were used up, and whether there is one.
// The viewer shows the screen only when no key waits, so this is taken at the end of the keys.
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

int main(int argc, char* argv[]) {
    PrepareStandardStreams();
    // A file size limit makes the picture's write fail (EFBIG) instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || (i == 1 && strcmp(argv[i], "-h") == 0)) {
            return WriteInformationText(ProgramName, UsageText);
        }
    }
    const char* outputPath = nullptr;
    char* dataFile = nullptr;
    std::vector<int> keys;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return UsageProblem("-o needs the path of the PNG to write");
            }
            if (outputPath != nullptr) {
                return UsageProblem("-o given more than once");
            }
            outputPath = argv[++i];
        } else if (dataFile == nullptr) {
            dataFile = argv[i];
        } else {
            AddWordKeys(argv[i], keys);
        }
    }
    if (outputPath == nullptr) {
        return UsageProblem("no output path: give -o OUT.png");
    }
    OutputTarget target;
    std::string problem;
    if (!CheckOutputTarget(outputPath, &target, &problem)) {
        return OutputProblem(outputPath, problem);
    }

    HeadlessSetKeys(keys);
    HeadlessSetOnPresent(SnapshotAtPresent);
    HeadlessSetOnKeysUsedUp(StopSnapshots);
    char* viewerArgs[3] = {argv[0], dataFile, nullptr};
    int status = ViewerMain(dataFile != nullptr ? 2 : 1, viewerArgs);
    fflush(stdout);

    if (!SnapshotTaken) {
        RenderShownScreen(Snapshot);
    }
    if (!ReplaceOutputPng(target, Snapshot, &problem)) {
        return OutputProblem(outputPath, problem);
    }
    return status;
}
