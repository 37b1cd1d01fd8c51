// Loading data texts for the loader, view-range and program-entry tests: in
// this process when the load succeeds, or in a child process that reports
// its exit code, what it wrote and whether anything was left allocated.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include "app/app.h"
#include "platform/far_heap.h"
#include "platform/text_file.h"
#include "tests/support/leak_check.h"
#include "tests/support/run_in_child.h"

// ---- Operations ---------------------------------------------------------

// Loads bytes as a data file in this process.
inline void LoadText(const std::string& bytes) {
    TextFile file;
    ASSERT_TRUE(OpenTextBuffer(&file, bytes.data(), bytes.size()));
    LoadDataFile(&file);
}

// Loads bytes as a data file in a child process; a child that loads without
// ending reports ReturnedExitCode, one that ends with blocks in use LeakedExitCode.
inline ChildOutcome LoadTextInChild(const std::string& bytes, long failRequest = 0) {
    return RunInChild([&] {
        std::atexit(EndWithLeakCheck);
        FarHeapFailRequest(failRequest);
        TextFile file;
        if (!OpenTextBuffer(&file, bytes.data(), bytes.size()))
            _exit(98);
        LoadDataFile(&file);
    });
}

// The five header lines of a data file: three titles, the names line, the count line.
inline std::string Header(const std::string& names, const std::string& countLine) {
    return "Title\nX title\nY title\n" + names + "\n" + countLine + "\n";
}

// Releases the data set after each test, so that the far heap starts empty.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseDataSet();
        FarHeapFailRequest(0);
        ASSERT_EQ(FarHeapBlocksInUse(), 0);
    }
    void TearDown() override {
        ReleaseDataSet();
        FarHeapFailRequest(0);
        EXPECT_EQ(FarHeapBlocksInUse(), 0);
    }
};
