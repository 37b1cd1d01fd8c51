// Helpers shared by the tests: the screen toolkit, paths in the source tree, whole files, the running
// test's scratch files, a command line's argv and the names of a table of cases' tests.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/screen_toolkit.h"

// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);
// The whole content of a file, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// A scratch file of the running test in the build tree: folder/TEST_NAME, folder made when missing.
std::string TestScratchFile(const char* folder, const std::string& name);
// The words as a main's argv: a pointer to each, then a null; the words must outlive it.
std::vector<char*> ArgvOf(std::vector<std::string>& words);
// A case's name as a test's name: each character that is not a letter or a digit as "_".
std::string CaseTestName(const char* name);
// The name of a parameterised test after its case's Name, for INSTANTIATE_TEST_SUITE_P.
template <typename Case>
std::string CaseNameOf(const ::testing::TestParamInfo<Case>& info) {
    return CaseTestName(info.param.Name);
}
