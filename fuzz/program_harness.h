// The whole viewer run on the headless screen from one input: a few dozen
// keys, then the data file. The bytes before the first byte 26 are the keys
// when that byte stands within the first ProgramKeyLimit + 1 bytes, and every
// byte after it is the data file, handed to the viewer in memory; an input
// without such a byte is all data file and presses no key. After every key
// the view range and the entry are checked and the time since the previous
// key read is bounded; bytes from 128 up are the mouse (MouseEventFromByte); at the end no far-heap block may be left. Shared by
// the program fuzzer (fuzz/fuzz_program.cpp) and the corpus test (tests/app/).
// Rests on the viewer (app/app.h), the key table (platform/keys.h), the view
// invariants (fuzz/view_invariants.h), the headless screen and the far heap.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/app.h"
#include "fuzz/fuzz_scaffold.h"
#include "fuzz/view_invariants.h"
#include "platform/far_heap.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text_file.h"

// ---- Constants ----------------------------------------------------------

constexpr uint8_t ProgramInputSeparator = 26;  // ends the keys, starts the data file
constexpr int ProgramKeyLimit = 48;            // keys one input presses at most
constexpr uint8_t FirstNamedKeyByte = 'a';     // 'a' is the key table's first row, 'b' its second, ...
constexpr uint8_t UnassignedKeyByte = 0;       // stands for KeyUnassigned
constexpr uint8_t LowerLKeyByte = 12;          // stands for the key l, whose letter names Down
constexpr uint8_t LowerCKeyByte = 3;           // stands for the key c (the cursor), whose letter names F3

constexpr uint8_t FirstMouseByte = 128;        // bytes from here on are mouse events
constexpr int MouseGridSide = 4;               // the points a mouse byte names: a 4 x 4 grid over the screen

static_assert(FirstNamedKeyByte + KeyNameCount <= 'z' + 1, "every named key has its lower-case letter");

// ---- Records ------------------------------------------------------------

struct ProgramInput {
    std::string DataText;           // the data file's bytes
    std::vector<int> Keys;          // key codes as the headless screen hands them out, at most ProgramKeyLimit
    std::vector<MouseEvent> Mouse;  // the events of the KeyMouse codes among Keys, in order
};

struct ProgramCheckState {
    std::chrono::steady_clock::time_point LastRead;  // time of the previous key read
    double ReadBoundSeconds;                         // longest time allowed between two key reads
    long ReadsSeen;                                  // key reads so far in this run
};

// ---- State --------------------------------------------------------------

inline ProgramCheckState ProgramCheck = {{}, 1.0, 0};

// ---- Operations ---------------------------------------------------------

// The key code that one byte of the key part stands for: the lower-case letters from 'a' on
// name the rows of the key table in order (a to j F1 to F10, k Up, l Down, m Left, n Right,
// o Enter, p Backspace, q Esc, r H, s PgUp, t PgDn), 0 is the unassigned key, 12 the key l (the
// log Y axis), 3 the key c (the cursor), and every other byte below 128 is itself as an ordinary key (digits, point, minus,
// 8 Backspace, 13 Enter, 27 Esc, L, and c < > [ ] u U y + among them).
inline int ProgramKeyFromByte(uint8_t byte) {
    if (byte >= FirstNamedKeyByte && byte < FirstNamedKeyByte + KeyNameCount) {
        return KeyNameTable[byte - FirstNamedKeyByte].Code;
    }
    if (byte == LowerLKeyByte) {
        return KeyLowerL;
    }
    if (byte == LowerCKeyByte) {
        return 'c';
    }
    return byte == UnassignedKeyByte ? KeyUnassigned : byte;
}

// The mouse event of a byte from FirstMouseByte on: its low four bits pick a point of a 4 x 4 grid
// over the screen (inside the plot area and out), the three above them what happens there: a left
// press, a left release, a right press, a right release, a motion, a notch in, a notch out, or the
// second press of a double click. A notch takes Shift or Ctrl from the point's row.
inline MouseEvent MouseEventFromByte(uint8_t byte) {
    const int point = byte & 15, action = (byte >> 4) & 7;
    const int16_t x = int16_t(40 + (point % MouseGridSide) * 180), y = int16_t(30 + (point / MouseGridSide) * 130);
    const uint8_t kinds[8] = {MousePress, MouseRelease, MousePress, MouseRelease, MouseMotion, MouseWheel, MouseWheel, MousePress};
    MouseEvent event = {kinds[action], 0, 0, 0, x, y, 0};
    if (action <= 3 || action == 7) {
        event.Button = action == 2 || action == 3 ? MouseRightButton : MouseLeftButton;
        event.Clicks = action == 7 ? 2 : 1;
    }
    if (action == 5 || action == 6) {
        event.Notches = action == 5 ? 1 : -1;
        event.Modifiers = uint8_t((point / MouseGridSide) & 3);
    }
    return event;
}

// Splits an input into its keys and its data file.
inline ProgramInput SplitProgramInput(const uint8_t* bytes, size_t size) {
    ProgramInput input;
    size_t reach = size < ProgramKeyLimit + 1 ? size : ProgramKeyLimit + 1;
    const void* separator = memchr(bytes, ProgramInputSeparator, reach);
    const uint8_t* data = bytes;
    if (separator != nullptr) {
        for (const uint8_t* b = bytes; b < separator; b++) {
            if (*b >= FirstMouseByte) {
                input.Keys.push_back(KeyMouse);
                input.Mouse.push_back(MouseEventFromByte(*b));
            } else {
                input.Keys.push_back(ProgramKeyFromByte(*b));
            }
        }
        data = static_cast<const uint8_t*>(separator) + 1;
    }
    input.DataText.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(bytes + size - data));
    return input;
}

// Ends the run at once with what was found wrong; the fuzzer and the test both see the abort.
[[noreturn]] inline void ProgramCheckFailed(const char* what) {
    FILE* reports = FuzzReports ? FuzzReports : stderr;  // the stream stderr was, where it is sent nowhere
    fprintf(reports, "program check failed at key read %ld: %s\n", ProgramCheck.ReadsSeen, what);
    fprintf(reports, "view X %.9g..%.9g of %.9g..%.9g, Y %.9g..%.9g of %.9g..%.9g, entry \"%.11s\"\n",
            ViewRange.ViewXMin, ViewRange.ViewXMax, ViewRange.FullXMin, ViewRange.FullXMax, ViewRange.ViewYMin,
            ViewRange.ViewYMax, ViewRange.FullYMin, ViewRange.FullYMax, ViewerState.EntryText);
    abort();
}

// Checks the view range and the entry, and the time since the previous key read.
inline void CheckProgramAtKeyRead() {
    auto now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(now - ProgramCheck.LastRead).count();
    ProgramCheck.ReadsSeen++;
    if (seconds > ProgramCheck.ReadBoundSeconds) {
        ProgramCheckFailed("a key took too long (redraw over the time bound)");
    }
    if (const char* failure = CheckViewerBetweenKeys()) {
        ProgramCheckFailed(failure);
    }
    ProgramCheck.LastRead = std::chrono::steady_clock::now();
}

// Runs the viewer on the input's data file, read from memory, and its keys; returns its status.
// A data file the loader refuses leaves through EndProcess, as the program does.
inline int RunProgramInput(const ProgramInput& input, double readBoundSeconds) {
    TextFile file;
    if (!OpenTextBuffer(&file, input.DataText.data(), input.DataText.size())) {
        ProgramCheckFailed("the data file cannot be opened in memory");
    }
    // Checked before each key of the list, at the first read past it (after the last key),
    // and once more when the program has ended.
    HeadlessSetKeys(input.Keys);
    HeadlessSetMouseEvents(input.Mouse);
    HeadlessSetOnKeysUsedUp(CheckProgramAtKeyRead);
    HeadlessSetOnKeyRead(CheckProgramAtKeyRead);
    long blocksBefore = FarHeapBlocksInUse();
    ProgramCheck.ReadBoundSeconds = readBoundSeconds;
    ProgramCheck.ReadsSeen = 0;
    ProgramCheck.LastRead = std::chrono::steady_clock::now();
    int status = ViewDataFile(&file, "program input");
    HeadlessSetOnKeyRead(nullptr);
    HeadlessSetOnKeysUsedUp(nullptr);
    CheckProgramAtKeyRead();
    if (FarHeapBlocksInUse() != blocksBefore) {
        ProgramCheckFailed("far heap blocks left after the ending");
    }
    return status;
}
