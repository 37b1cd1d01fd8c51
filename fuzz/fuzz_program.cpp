// Fuzz target of the whole viewer: a data file and a key sequence in one
// input (see fuzz/program_harness.h), run on the headless screen with the view
// range checked after every key and every redraw bounded to one second.
// Rests on the harness and the fuzz build's process ending, which returns a
// refused data file to here.
#include <cstdint>
#include <cstdio>
#include "fuzz/fuzz_exit.h"
#include "fuzz/program_harness.h"

// ---- Constants ----------------------------------------------------------

constexpr double RedrawBoundSeconds = 1.0;  // longest time allowed between two key reads

// ---- Operations ---------------------------------------------------------

// Runs one input; a refused data file comes back as the fuzz build's ProcessEnded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ProgramDataPath();
    ProgramInput input = SplitProgramInput(data, size);
    try {
        RunProgramInput(input, RedrawBoundSeconds, path);
    } catch (const ProcessEnded&) {
        // a refused data file: an ordinary outcome
    }
    return 0;
}
