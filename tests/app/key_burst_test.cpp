// Keys that wait are carried out before the screen is drawn. The screen the
// viewer leaves after a burst of keys, what it writes, and the PNG that
// curview-render makes of it are exactly those of the command loop that drew
// the whole screen before every key read (kept here as the reference), over
// the soak's seeded sequences, every kept input of the program fuzzer and a
// table of bursts around the keys that draw by themselves; and while keys
// wait nothing is drawn or shown.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "app/app.h"
#include "fuzz/program_harness.h"
#include "graph/graph.h"
#include "output/png_encoder.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/text_file.h"
#include "tests/app/program_run.h"
#include "tests/app/screen_test_fixture.h"
#include "tests/app/soak_keys.h"
#include "tests/support/run_in_child.h"
#include "tests/support/test_support.h"

namespace {

constexpr int SequencesPerFile = 10;     // soak sequences on each data file
constexpr int LongestSequence = 160;     // keys of the longest soak sequence
constexpr int RenderEvery = 2;           // every second soak sequence also goes through curview-render

// An X axis title as wide as the screen: it runs under the typed number, so that the order of the
// typed number's drawing and the full redraw shows in the pixels.
const std::string WideTitleText = "Wide title\n" + std::string(99, 'W') + "\nLevel\nUpper,Lower\n5,1\n2,1\n2.5,1.5\n3,2\n3.5,2.5\n4,3\n";

// ---- The reference: the command loop that draws before every key read ----

// Reads one key as the command loop does: a character code, or 256 times the scan code after a 0.
int16_t ReadReferenceKey() {
    int key = ReadKey();
    if (key == 0) {
        key = 256 * ReadKey();
    }
    return static_cast<int16_t>(key);
}

// The viewer with the command loop that draws the whole screen before the key read after each
// Redraw and help screen, whether keys wait or not: the program as it was, one key at a time.
int KeyByKeyViewerMain(const char* path) {
    ClearTextScreen();
    TextFile file;
    if (!OpenTextFile(&file, path)) {
        WriteText("Unable to open file ");
        WriteText(path);
        WriteText("\n");
        EndProcess(2);
    }
    DisplaySetDocumentName(path);
    LoadDataFile(&file);
    ResetViewerState();
    InitSEGraphics("", 0, 0);
    bool running = true;
    while (running) {
        RedrawScreen();
        KeyOutcome outcome = KeepScreen;
        while (outcome == KeepScreen) {
            int16_t key = ReadReferenceKey();
            if (key == KeyEscape) {
                running = false;
                break;
            }
            outcome = HandleCommandKey(key);
        }
        if (outcome == ShowHelp) {
            ShowHelpScreen();
        }
    }
    ReleaseDataSet();
    ShutdownGraphics();
    return 0;
}

// ---- What a run leaves -------------------------------------------------

// The screen kept as curview-render keeps it: before the program put redraws off, the screen at
// every key read until the keys were used up; now the screen at every showing until then.
struct CaptureRecord {
    uint8_t Pixels[ScreenHeight][ScreenWidth];  // the screen last kept, 0
    bool UsedUp;                                // the read after the last key has happened, false
    int Presents;                               // screens shown, 0
};

CaptureRecord Capture = {};

void CaptureScreen() {
    if (!Capture.UsedUp) {
        RenderShownScreen(Capture.Pixels);
    }
}
void CaptureScreenAndStop() {
    CaptureScreen();
    Capture.UsedUp = true;
}
void CaptureShownScreen() {
    Capture.Presents++;
    CaptureScreen();
}
void StopCapturing() { Capture.UsedUp = true; }

enum class Loop { KeyByKey, Program };

struct RunOutcome {
    int ExitCode = -1;            // the child's exit code: ReturnedExitCode when the viewer returned
    bool Returned = false;        // the viewer returned with status 0
    std::string Out;              // standard output
    std::vector<uint8_t> Pixels;  // the screen kept, when the viewer returned
    int KeysRead = -1;            // keys of the list handed out
    std::string State;            // the bytes of the viewer state and the view range at the end
};

// Runs the viewer with one loop on the data text and keys in a child process, so that a refused
// file ends only the child and every run starts from the same state of this process.
RunOutcome RunViewer(Loop loop, const std::string& dataText, const std::vector<int>& keys) {
    static int runs = 0;
    std::string path = std::string(CURVIEW_BINARY_DIR) + "/key_burst_" + std::to_string(getpid()) + "_" +
                       std::to_string(runs++) + ".txt";
    std::ofstream(path, std::ios::binary) << dataText;
    FILE* result = std::tmpfile();
    ChildOutcome child = RunInChild([&] {
        alarm(ProgramAlarmSeconds);
        memset(&Capture, 0, sizeof Capture);
        HeadlessSetKeys(keys);
        if (loop == Loop::KeyByKey) {
            HeadlessSetOnKeyRead(CaptureScreen);
            HeadlessSetOnKeysUsedUp(CaptureScreenAndStop);
        } else {
            HeadlessSetOnPresent(CaptureShownScreen);
            HeadlessSetOnKeysUsedUp(StopCapturing);
        }
        char program[] = "curview";
        char* argv[3] = {program, path.data(), nullptr};
        int status = loop == Loop::KeyByKey ? KeyByKeyViewerMain(path.c_str()) : ViewerMain(2, argv);
        if (status != 0) {
            return;  // not Returned
        }
        int keysRead = HeadlessKeysRead();
        fwrite(&keysRead, sizeof keysRead, 1, result);
        fwrite(&ViewerState, sizeof ViewerState, 1, result);
        fwrite(&ViewRange, sizeof ViewRange, 1, result);
        fwrite(Capture.Pixels, sizeof Capture.Pixels, 1, result);
        fflush(result);
    });
    remove(path.c_str());
    RunOutcome outcome;
    outcome.ExitCode = child.ExitCode;
    outcome.Out = child.Output;
    std::string bytes = ReadWholeStream(result);
    std::fclose(result);
    size_t stateSize = sizeof(ViewerStateRecord) + sizeof(ViewRangeRecord);
    if (child.Returned && bytes.size() == sizeof(int) + stateSize + sizeof Capture.Pixels) {
        outcome.Returned = true;
        memcpy(&outcome.KeysRead, bytes.data(), sizeof(int));
        outcome.State = bytes.substr(sizeof(int), stateSize);
        outcome.Pixels.assign(bytes.begin() + static_cast<long>(sizeof(int) + stateSize), bytes.end());
    }
    return outcome;
}

// ---- The same keys through curview-render ------------------------------

// The command-line words that make curview-render press exactly these keys; false when a key
// has no word (a scan code without a name, a zero, or 'h', whose one-letter word names H).
bool RenderWords(const std::vector<int>& keys, std::vector<std::string>& words) {
    words.clear();
    for (int key : keys) {
        const KeyNameRow* named = nullptr;
        for (const KeyNameRow& row : KeyNameTable) {
            named = row.Code == key ? &row : named;
        }
        if (named != nullptr) {
            words.push_back(named->Name);
        } else if (key > 0 && key < ScanCodeFactor && key != KeyLowerH) {
            words.push_back(std::string(1, static_cast<char>(key)));
        } else {
            return false;
        }
    }
    return true;
}

// Checks that curview-render writes for the keys the PNG of the reference screen, byte for byte,
// with the reference's output and code.
void ExpectRenderMatches(const std::string& dataText, const std::vector<int>& keys, const RunOutcome& reference,
                         const std::string& what) {
    std::vector<std::string> words;
    if (!RenderWords(keys, words)) {
        return;
    }
    std::string base = std::string(CURVIEW_BINARY_DIR) + "/key_burst_render_" + std::to_string(getpid());
    std::string data = base + ".txt", expected = base + "_expected.png", written = base + ".png";
    std::ofstream(data, std::ios::binary) << dataText;
    remove(written.c_str());
    std::vector<std::string> args = {data};
    args.insert(args.end(), words.begin(), words.end());
    args.insert(args.end(), {"-o", written});
    ProgramRun run = RunProgram(std::string(CURVIEW_BINARY_DIR) + "/curview-render", args, Captured);
    if (reference.Returned) {
        static uint8_t pixels[ScreenHeight][ScreenWidth];
        memcpy(pixels, reference.Pixels.data(), sizeof pixels);
        ASSERT_TRUE(WriteIndexedPng(expected.c_str(), pixels));
        EXPECT_EQ(run.Status, 0) << what << ": " << run.Errors;
        EXPECT_TRUE(ReadFileBytes(written) == ReadFileBytes(expected)) << what << ": the PNG differs";
    } else {
        EXPECT_EQ(run.Status, reference.ExitCode) << what;
    }
    EXPECT_EQ(run.Out, reference.Out) << what;
    remove(data.c_str());
    remove(expected.c_str());
    remove(written.c_str());
}

// Runs the keys both ways and checks that the program leaves what the key-by-key loop leaves.
void ExpectSameAsKeyByKey(const std::string& dataText, const std::vector<int>& keys, const std::string& what,
                          bool throughRenderer) {
    RunOutcome reference = RunViewer(Loop::KeyByKey, dataText, keys);
    RunOutcome program = RunViewer(Loop::Program, dataText, keys);
    ASSERT_TRUE(reference.Returned || (reference.ExitCode >= 1 && reference.ExitCode <= 4))
        << what << ": the reference ended with " << reference.ExitCode;
    EXPECT_EQ(program.Returned, reference.Returned) << what;
    EXPECT_EQ(program.ExitCode, reference.ExitCode) << what;
    EXPECT_EQ(program.Out, reference.Out) << what;
    EXPECT_EQ(program.KeysRead, reference.KeysRead) << what;
    EXPECT_TRUE(program.State == reference.State) << what << ": the state differs";
    if (program.Pixels != reference.Pixels) {
        size_t differ = 0;
        for (size_t i = 0; i < program.Pixels.size() && i < reference.Pixels.size(); i++) {
            differ += program.Pixels[i] != reference.Pixels[i];
        }
        ADD_FAILURE() << what << ": " << differ << " pixels of the screen differ";
    }
    if (throughRenderer) {
        ExpectRenderMatches(dataText, keys, reference, what);
    }
}

// One seeded sequence of the soak's keys. A help screen is left again after a few ignored
// keys, as the soak's round trip does; some sequences end in an Esc with keys after it,
// some with the help screen up.
std::vector<int> SoakSequence(unsigned seed, int length, int shape) {
    std::mt19937 random(seed);
    std::vector<int> keys;
    while (static_cast<int>(keys.size()) < length) {
        int key = RandomSoakKey(random);
        keys.push_back(key);
        if (key == KeyUpperH) {
            while (random() % 3 != 0) {
                keys.push_back(RandomSoakKey(random));
            }
            keys.push_back(KeyEscape);
        }
    }
    if (shape == 1) {
        keys.insert(keys.end(), {KeyEscape, KeyF8, KeyUpperH, '5'});
    } else if (shape == 2) {
        keys.push_back(KeyUpperH);
    }
    return keys;
}

// True while nothing is drawn on the graphics screen since graphics mode started.
bool GraphicsScreenBlank() {
    static const uint8_t blank[ScreenHeight][ScreenWidth] = {};
    return memcmp(Graphics.Pixels, blank, sizeof blank) == 0;
}

std::vector<std::string> SoakFiles() {
    std::vector<std::string> files = {TenPointText, TwoSeriesText, SixSeriesText, WideTitleText};
    for (const char* text : SoakAwkwardTexts) {
        files.push_back(text);
    }
    for (const char* example : {"examples/pump.dat", "examples/explicit_x.dat", "examples/six_series.dat"}) {
        files.push_back(ReadFileBytes(SourcePath(example)));
    }
    return files;
}

}  // namespace

// Bursts around the keys that draw by themselves (typed digits, point, minus, Backspace), the
// help screen and Esc, each pressed at once after keys that ask for a full redraw.
TEST(KeyBurst, BurstsAroundKeysThatDrawThemselves) {
    const int Esc = KeyEscape;
    const std::vector<int> bursts[] = {
        {},
        {KeyF8},
        {KeyF8, Esc},
        {KeyF8, Esc, KeyF7, KeyUpperH},
        {KeyF8, '1', '2'},
        {KeyF8, '1', KeyF7, '2'},
        {KeyF8, '1', '2', KeyBackspace},
        {KeyF8, '1', KeyBackspace, KeyBackspace, '3'},
        {KeyF8, '1', '2', Esc, '3'},
        {KeyF8, '-', '.', '.', '-', '5'},
        {'1', '2', '.', '5', KeyEnter},
        {KeyF10, '2', KeyEnter, KeyUp, KeyUp, '1'},
        {KeyF10, KeyF10, KeyF10, KeyF10, '5', KeyBackspace},  // Center: digits do nothing
        {KeyF10, KeyF10, KeyF10, KeyF10, '5', KeyF8},
        {KeyF8, KeyUpperH},
        {KeyF8, '4', KeyUpperH, Esc},
        {KeyF8, KeyLowerH, 'x', KeyF7, Esc, KeyF7},
        {KeyUpperH, Esc, Esc, KeyF8},
        {KeyF8, KeyEnter, KeyBackspace, KeyUnassigned, KeyF7},  // keys that change nothing
        {KeyF9, KeyLeft, KeyF1, KeyF1, KeyF2, KeyRight, KeyDown},
        {KeyF1, '7', KeyF1, KeyBackspace, '8', Esc},
    };
    for (const std::string& text : {std::string(TenPointText), std::string(SixSeriesText), WideTitleText}) {
        for (const std::vector<int>& keys : bursts) {
            std::string what = text.substr(0, text.find('\n')) + ": burst of " + std::to_string(keys.size()) + " keys";
            for (size_t i = 0; i < keys.size(); i++) {
                what += (i == 0 ? ": " : " ") + std::to_string(keys[i]);
            }
            ExpectSameAsKeyByKey(text, keys, what, true);
        }
    }
}

// The soak's seeded sequences on its files and the examples.
TEST(KeyBurst, TheSoaksSeededSequences) {
    const char* count = getenv("CURVIEW_BURST_SEQUENCES");  // more sequences per file for a longer run
    int perFile = count != nullptr ? atoi(count) : SequencesPerFile;
    std::vector<std::string> files = SoakFiles();
    unsigned seed = SoakSeed();
    for (size_t f = 0; f < files.size(); f++) {
        for (int k = 0; k < perFile; k++) {
            unsigned sequenceSeed = seed + static_cast<unsigned>(f * 1000 + k);
            int length = 1 + (k * 37 + static_cast<int>(f) * 11) % LongestSequence;
            std::vector<int> keys = SoakSequence(sequenceSeed, length, k % 3);
            std::string what = "file " + std::to_string(f) + " seed " + std::to_string(sequenceSeed) + ", " +
                               std::to_string(keys.size()) + " keys";
            ExpectSameAsKeyByKey(files[f], keys, what, k % RenderEvery == 0);
        }
    }
}

// Every kept input of the program fuzzer.
TEST(KeyBurst, TheProgramFuzzersCorpus) {
    std::string dir = SourcePath("tests/corpus/program");
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        closedir(d);
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        std::string bytes = ReadFileBytes(SourcePath("tests/corpus/program/" + name));
        ProgramInput input = SplitProgramInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ExpectSameAsKeyByKey(input.DataText, input.Keys, name, true);
        std::vector<std::string> words;
        if (!RenderWords(input.Keys, words)) {
            // The nearest keys curview-render can press: h as H (both open the help screen),
            // keys without a word left out.
            std::vector<int> renderable;
            for (int key : input.Keys) {
                int pressed = key == KeyLowerH ? KeyUpperH : key;
                if (RenderWords({pressed}, words)) {
                    renderable.push_back(pressed);
                }
            }
            ExpectSameAsKeyByKey(input.DataText, renderable, name + " as curview-render words", true);
        }
    }
}

// While keys wait nothing is drawn and nothing shown: the keys of a burst change the state one
// by one and the screen is drawn and shown once, at the read after the last key, or at an Esc
// that ends the program with keys after it.
TEST(KeyBurst, NothingIsDrawnOrShownWhileKeysWait) {
    struct Case {
        std::vector<int> Keys;
        const char* Why;
    };
    std::vector<int> arrows(5000, KeyUp);
    arrows.insert(arrows.begin(), {KeyF10, KeyF10, KeyF10, KeyF10});
    std::vector<int> arrowsThenEsc = arrows;
    arrowsThenEsc.insert(arrowsThenEsc.end(), {KeyEscape, KeyF8});
    const Case cases[] = {
        {{KeyF8, KeyF7, KeyUp, KeyF10, KeyLeft, KeyF9, KeyF1}, "keys that ask for a full redraw"},
        {arrows, "5000 arrow keys"},
        {arrowsThenEsc, "5000 arrow keys and an Esc that ends the program"},
    };
    static long drawnAtReads;
    static int presents, drawnPresents;
    for (const Case& c : cases) {
        drawnAtReads = presents = drawnPresents = 0;
        std::string path = std::string(CURVIEW_BINARY_DIR) + "/key_burst_wait_" + std::to_string(getpid()) + ".txt";
        std::ofstream(path, std::ios::binary) << TwoSeriesText;
        HeadlessSetKeys(c.Keys);
        HeadlessSetOnKeyRead([] { drawnAtReads += !GraphicsScreenBlank(); });
        HeadlessSetOnPresent([] {
            presents++;
            drawnPresents += !GraphicsScreenBlank();
        });
        char program[] = "curview";
        char* argv[3] = {program, path.data(), nullptr};
        EXPECT_EQ(ViewerMain(2, argv), 0) << c.Why;
        HeadlessSetOnKeyRead(nullptr);
        HeadlessSetOnPresent(nullptr);
        remove(path.c_str());
        EXPECT_EQ(drawnAtReads, 0) << c.Why;
        EXPECT_EQ(presents, 1) << c.Why;
        EXPECT_EQ(drawnPresents, 1) << c.Why << ": the screen shown was drawn";
    }
}
