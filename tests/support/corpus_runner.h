// The corpus runner of the tests: every file of a corpus directory of the
// source tree read whole, and one input run in a child process as its fuzzer
// runs it: read with the far heap refusing the request the input asks for,
// checked, released, and nothing left on the far heap at any end. Shared by
// the corpus tests of the loader, the table reader and the whole program.
// Rests on the child runner (tests/support/run_in_child.h), the far heap's
// check at the child's end (tests/support/leak_check.h), the fail request of
// the loader's invariants (fuzz/loader_invariants.h) and the data set (app/).
#pragma once
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include "app/app.h"
#include "fuzz/loader_invariants.h"
#include "platform/far_heap.h"
#include "tests/support/leak_check.h"
#include "tests/support/run_in_child.h"
#include "tests/support/test_support.h"

// ---- Constants ----------------------------------------------------------

constexpr int CorpusCheckFailedExitCode = 97;  // the child found an invariant broken; its output says which

// ---- Records ------------------------------------------------------------

struct CorpusFile {
    std::string Name;   // the file's name in its directory
    std::string Bytes;  // all of it
};

// ---- Operations ---------------------------------------------------------

// Every regular file of the corpus directory (relative to the source tree), in name order.
inline std::vector<CorpusFile> ReadCorpus(const std::string& relativeDirectory) {
    std::vector<CorpusFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath(relativeDirectory))) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().filename().string(),
                         std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
    }
    std::sort(files.begin(), files.end(),
              [](const CorpusFile& a, const CorpusFile& b) { return a.Name < b.Name; });
    return files;
}

// Runs one input in a child. load reads it while the far heap refuses the request FailRequestOf
// gives and answers 0 when it loaded, else the code the child then ends with (the reader may also
// end the process itself); check then answers null or what is wrong. The data set is released and
// the far heap must be empty; a failure is written to standard output and ends the child with
// CorpusCheckFailedExitCode, blocks left at any other end with LeakedExitCode. A sound load ends
// with ReturnedExitCode.
inline ChildOutcome RunCorpusInput(const std::string& bytes, const std::function<int(const uint8_t*, size_t)>& load,
                                   const std::function<const char*(const uint8_t*, size_t)>& check) {
    return RunInChild([&] {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        std::atexit(EndWithLeakCheck);
        FarHeapFailRequest(FailRequestOf(data, bytes.size()));
        int code = load(data, bytes.size());
        FarHeapFailRequest(0);
        if (code != 0) {
            std::fflush(stdout);
            _exit(code);
        }
        const char* failure = check(data, bytes.size());
        ReleaseDataSet();
        if (!failure && FarHeapBlocksInUse() != 0)
            failure = "far-heap blocks left in use";
        if (failure) {
            std::printf("%s\n", failure);
            std::fflush(stdout);
            _exit(CorpusCheckFailedExitCode);
        }
    });
}
