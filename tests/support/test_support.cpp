// Helpers shared by the tests: paths in the source tree and whole files.
#include "tests/support/test_support.h"

#include <fstream>
#include <sstream>

std::string SourcePath(const std::string& relative) { return std::string(CURVIEW_SOURCE_DIR) + "/" + relative; }

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
