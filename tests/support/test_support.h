// Helpers shared by the tests: the screen toolkit and paths in the source tree.
#pragma once
#include <string>

#include "tests/support/screen_toolkit.h"

// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);
