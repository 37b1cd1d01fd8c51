// Helpers shared by the tests: the screen toolkit, paths in the source tree and whole files.
#pragma once
#include <string>

#include "tests/support/screen_toolkit.h"

// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);
// The whole content of a file, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
