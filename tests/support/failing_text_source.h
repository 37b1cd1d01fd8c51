// A text file that gives some bytes and then fails with a read error, for the
// tests of reading and loading. Rests on glibc's fopencookie.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text_file.h"

// ---- Records ------------------------------------------------------------

struct FailingSource {
    std::string Bytes;               // what the file gives before it fails, empty
    size_t MostPerRead = SIZE_MAX;   // bytes handed over by one read at most, all
    size_t Given = 0;                // bytes handed over so far, 0
};

// ---- Operations ---------------------------------------------------------

// Opens a text file named path that reads source's bytes and then fails; source must outlive it.
TextFile OpenFailingTextFile(FailingSource* source, const char* path);
