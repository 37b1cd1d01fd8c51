// Helpers shared by the tests: paths in the source tree.
#include "tests/support/test_support.h"

std::string SourcePath(const std::string& relative) { return std::string(CURVIEW_SOURCE_DIR) + "/" + relative; }
