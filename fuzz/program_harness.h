// The whole viewer run on the headless screen from one input: the bytes up to
// the first byte 26 are the data file (the loader stops at that byte anyway),
// the bytes after it are keys. After every key the view range is checked and
// the time since the previous key read is bounded; at the end no far-heap
// block may be left. Shared by the program fuzzer (fuzz/fuzz_program.cpp)
// and the corpus test (tests/app/).
// Rests on the viewer (app/app.h), the headless screen and the far heap.
#pragma once
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/types.h>
#include <unistd.h>
#include "app/app.h"
#include "platform/far_heap.h"
#include "platform/headless.h"

// ---- Constants ----------------------------------------------------------

constexpr uint8_t ProgramInputSeparator = 26;  // ends the data file, starts the keys

// ---- Records ------------------------------------------------------------

struct ProgramInput {
    std::string DataText;   // the data file's bytes
    std::vector<int> Keys;  // key codes as the headless screen hands them out
};

struct ProgramCheckState {
    std::chrono::steady_clock::time_point LastRead;  // time of the previous key read
    double ReadBoundSeconds;                         // longest time allowed between two key reads
    long ReadsSeen;                                  // key reads so far in this run
};

// ---- State --------------------------------------------------------------

inline ProgramCheckState ProgramCheck = {{}, 1.0, 0};

// ---- Operations ---------------------------------------------------------

// The key code that one byte of the key part stands for. Digits, point, minus,
// H and h are themselves; '\n' and E are Enter, '\b' and B Backspace, a to j
// F1 to F10, U D L R the arrows, q and 27 Esc, 0 an unassigned function key
// (scan code 0x47); every other byte is itself as an ordinary key.
inline int ProgramKeyFromByte(uint8_t byte) {
    if (byte >= 'a' && byte <= 'j') {
        return (0x3B + (byte - 'a')) * 256;
    }
    switch (byte) {
    case '\n': case 'E': return KeyEnter;
    case '\b': case 'B': return KeyBackspace;
    case 'U': return KeyUp;
    case 'D': return KeyDown;
    case 'L': return KeyLeft;
    case 'R': return KeyRight;
    case 'q': case 27: return KeyEsc;
    case 0: return 0x4700;
    default: return byte;
    }
}

// Splits an input into its data file and its keys.
inline ProgramInput SplitProgramInput(const uint8_t* bytes, size_t size) {
    ProgramInput input;
    const uint8_t* end = bytes + size;
    const uint8_t* separator = static_cast<const uint8_t*>(memchr(bytes, ProgramInputSeparator, size));
    const uint8_t* dataEnd = separator != nullptr ? separator : end;
    input.DataText.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(dataEnd - bytes));
    for (const uint8_t* b = separator != nullptr ? separator + 1 : end; b < end; b++) {
        input.Keys.push_back(ProgramKeyFromByte(*b));
    }
    return input;
}

// Ends the run at once with what was found wrong; the fuzzer and the test both see the abort.
[[noreturn]] inline void ProgramCheckFailed(const char* what) {
    fprintf(stderr, "program check failed at key read %ld: %s\n", ProgramCheck.ReadsSeen, what);
    fprintf(stderr, "view X %.9g..%.9g of %.9g..%.9g, Y %.9g..%.9g of %.9g..%.9g, entry \"%s\"\n",
            ViewRange.ViewXMin, ViewRange.ViewXMax, ViewRange.FullXMin, ViewRange.FullXMax, ViewRange.ViewYMin,
            ViewRange.ViewYMax, ViewRange.FullYMin, ViewRange.FullYMax, ViewerState.EntryText);
    abort();
}

// True when the bounds form a finite, non-empty range inside its finite full scale.
inline bool ProgramRangeSound(float viewMin, float viewMax, float fullMin, float fullMax) {
    return std::isfinite(viewMin) && std::isfinite(viewMax) && std::isfinite(fullMin) && std::isfinite(fullMax) &&
           viewMin < viewMax && fullMin <= viewMin && viewMax <= fullMax;
}

// Checks the view range and the entry, and the time since the previous key read.
inline void CheckProgramAtKeyRead() {
    auto now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(now - ProgramCheck.LastRead).count();
    ProgramCheck.ReadsSeen++;
    if (seconds > ProgramCheck.ReadBoundSeconds) {
        ProgramCheckFailed("a key took too long (redraw over the time bound)");
    }
    if (!ProgramRangeSound(ViewRange.ViewXMin, ViewRange.ViewXMax, ViewRange.FullXMin, ViewRange.FullXMax)) {
        ProgramCheckFailed("X range empty, not finite or outside the full scale");
    }
    if (!ProgramRangeSound(ViewRange.ViewYMin, ViewRange.ViewYMax, ViewRange.FullYMin, ViewRange.FullYMax)) {
        ProgramCheckFailed("Y range empty, not finite or outside the full scale");
    }
    if (strnlen(ViewerState.EntryText, EntrySize) > EntrySize - 1) {
        ProgramCheckFailed("entry longer than 10 characters");
    }
    ProgramCheck.LastRead = std::chrono::steady_clock::now();
}

// A path for the data file of the runs of one process.
inline std::string ProgramDataPath(pid_t process = getpid()) {
    const char* directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(directory) + "/curview_program_" + std::to_string(process) + ".txt";
}

// Runs the viewer on the input's data file, written to path, and its keys; returns its status.
// A data file the loader refuses leaves through EndProcess, as the program does.
inline int RunProgramInput(const ProgramInput& input, double readBoundSeconds, std::string path) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        perror(path.c_str());
        abort();
    }
    fwrite(input.DataText.data(), 1, input.DataText.size(), file);
    fclose(file);

    // Checked before each key of the list, at the first read past it (after the last key),
    // and once more when the program has ended.
    HeadlessSetKeys(input.Keys);
    HeadlessSetOnKeysUsedUp(CheckProgramAtKeyRead);
    HeadlessSetOnKeyRead(CheckProgramAtKeyRead);
    long blocksBefore = FarHeapBlocksInUse();
    ProgramCheck.ReadBoundSeconds = readBoundSeconds;
    ProgramCheck.ReadsSeen = 0;
    ProgramCheck.LastRead = std::chrono::steady_clock::now();
    char program[] = "curview";
    char* argv[3] = {program, path.data(), nullptr};
    int status = ViewerMain(2, argv);
    HeadlessSetOnKeyRead(nullptr);
    HeadlessSetOnKeysUsedUp(nullptr);
    CheckProgramAtKeyRead();
    if (FarHeapBlocksInUse() != blocksBefore) {
        ProgramCheckFailed("far heap blocks left after the ending");
    }
    return status;
}
