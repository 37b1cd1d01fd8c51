// Fuzz target of the whole viewer: a few dozen keys and a data file in one
// input (see fuzz/program_harness.h), run on the headless screen with the view
// range checked after every key and every redraw bounded to one second.
// Rests on the harness and the fuzz build's process ending, which returns a
// refused data file to here.
#include <cstdint>
#include "fuzz/fuzz_exit.h"
#include "fuzz/fuzz_scaffold.h"
#include "fuzz/program_harness.h"

// ---- Constants ----------------------------------------------------------

constexpr double RedrawBoundSeconds = 1.0;  // longest time allowed between two key reads

// ---- Operations ---------------------------------------------------------

// The loader's messages, the help text and the tables' and axes' reports would fill the fuzzer's
// output; they go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SendOutputNowhere(true);
    return 0;
}

// Runs one input; a refused data file comes back as the fuzz build's ProcessEnded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProgramInput input = SplitProgramInput(data, size);
    try {
        RunProgramInput(input, RedrawBoundSeconds);
    } catch (const ProcessEnded&) {
        // a refused data file: an ordinary outcome
    }
    return 0;
}
