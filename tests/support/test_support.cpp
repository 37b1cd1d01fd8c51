// Helpers shared by the tests: paths in the source tree, whole files, scratch files, argv and the names of cases.
#include "tests/support/test_support.h"

#include <cctype>
#include <sys/stat.h>
#include <fstream>
#include <sstream>

std::string SourcePath(const std::string& relative) { return std::string(CURVIEW_SOURCE_DIR) + "/" + relative; }

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TestScratchFile(const char* folder, const std::string& name) {
    const std::string dir = std::string(CURVIEW_BINARY_DIR) + "/" + folder;
    mkdir(dir.c_str(), 0755);
    return dir + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

std::vector<char*> ArgvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

std::string CaseTestName(const char* name) {
    std::string text;
    for (const char* p = name; *p; ++p)
        text += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return text;
}
