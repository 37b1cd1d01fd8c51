// The format told by content: every native file of the repository stays native, tables of every
// shape are tables whatever their names, and what neither test decides is left to the name.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <cstdlib>
#include <cstring>
#include "input/compressed_text.h"
#include "input/format_decision.h"

namespace {

// Every regular file below dir, recursively.
void CollectFiles(const std::string& dir, std::vector<std::string>* out) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            CollectFiles(path, out);
        else if (S_ISREG(info.st_mode))
            out->push_back(path);
    }
    closedir(d);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ContentDecision Decide(const std::string& text) {
    const size_t size = text.size() < ContentBytesLooked ? text.size() : ContentBytesLooked;
    return DecideFormatByContent(text.data(), size);
}

}  // namespace

TEST(FormatByContent, EveryNativeFileOfTheRepositoryStaysNative) {
    std::vector<std::string> files;
    for (const char* dir : {"examples", "tests"})
        CollectFiles(std::string(CURVIEW_SOURCE_DIR) + "/" + dir, &files);
    int natives = 0;
    for (const std::string& path : files) {
        // The table and follow corpora are tables whose first line holds the fuzzer's options.
        if (path.find("/build") != std::string::npos || path.find("/corpus/table/") != std::string::npos ||
            path.find("/corpus/follow/") != std::string::npos)
            continue;
        const std::string text = ReadWhole(path);
        if (!HasStrictNativeHeader(text.data(), text.size()))
            continue;
        ++natives;
        const ContentDecision decision = Decide(text);
        EXPECT_EQ(decision.Verdict, ContentNative) << path << " is told a table split at '" << decision.Delimiter
                                                   << "'";
    }
    // The examples, the loader's corpus and the native error cases hold dozens.
    EXPECT_GT(natives, 30);
}

TEST(FormatByContent, TablesOfEveryShapeAreTables) {
    struct Case {
        const char* Why;
        const char* Text;
        uint8_t Verdict;
        char Delimiter;
    };
    const Case cases[] = {
        {"a header and numbered rows", "n,value\n1,4.5\n2,3.5\n3,2\n4,6\n5,8\n6,1\n7,2\n8,9\n", ContentTable, ','},
        {"a header and 4 rows whose fifth line counts the lines after it", "a,b\n1,0.4\n2,0.5\n3,0.6\n2,0.7\n1,0.8\n",
         ContentTable, ','},
        {"trailing blank lines", "x,y\n1,2\n2,3\n3,4\n\n\n\n", ContentTable, ','},
        {"a totals row", "Region,Sales\n1,200\n2,300\n3,250\nTotal,750,extra\n", ContentTable, ','},
        {"a preamble with semicolons", "Source: office; 2020; provisional\nx,y\n1,2\n2,3\n3,5\n", ContentTable, ','},
        {"blanks under a .csv name", "year rain\n1990 3.5\n1991 4.1\n1992 2.2\n", ContentTable, BlankRunDelimiter},
        {"tabs under a .dat name", "t\tlevel\n0\t1.2\n1\t1.5\n2\t1.9\n", ContentTable, '\t'},
        {"semicolons and decimal commas", "x;y\n1;2,5\n2;3,25\n3;1,75\n", ContentTable, ';'},
        {"quoted numbers with thousands separators", "\"x\",\"y\"\n1,\"100,000\"\n2,\"200,500\"\n3,\"1,234.5\"\n",
         ContentTable, ','},
        {"comment lines and a blank-separated table", "# level\n# h m\n  0.0  1.12\n  0.5  1.48\n  1.0  1.85\n",
         ContentTable, BlankRunDelimiter},
        {"dates as X", "date,value\n2012-01-01,3\n2012-01-02,4\n2012-01-03,5\n", ContentTable, ','},
        {"a native file", "Pump test\nTime (s)\nPressure (bar)\nInlet,Outlet\n4,0.5\n1.2,1.0\n1.4,1.1\n1.9,2\n2,2.0\n",
         ContentNative, 0},
        {"a native file with one series and commas in its titles",
         "My, plot\nX, s\nY, m\na,b\n3,0\n1,2,3\n2,3,4\n3,4,5\n", ContentNative, 0},
        {"a native count of zero", "T\nX\nY\na\n0\n", ContentNative, 0},
        {"a native count with blanks and a sign", "T\nX\nY\na\n  +3 , 0.5 \n1\n2\n3\n", ContentNative, 0},
        {"one column of numbers", "1\n2\n3\n4\n", ContentUndecided, 0},
        {"text", "hello world\nthis is prose\nnot a table at all\n", ContentUndecided, 0},
        {"a fifth line with more after the count", "T\nX\nY\na\n12 points\n1\n2\n", ContentUndecided, 0},
        {"empty", "", ContentUndecided, 0},
    };
    for (const Case& c : cases) {
        const ContentDecision decision = Decide(c.Text);
        EXPECT_EQ(decision.Verdict, c.Verdict) << c.Why;
        EXPECT_EQ(decision.Delimiter, c.Delimiter) << c.Why;
    }
}

TEST(FormatByContent, TheFuzzCorpusIsDecidedAsItsNamesSay) {
    std::vector<std::string> files;
    CollectFiles(std::string(CURVIEW_SOURCE_DIR) + "/tests/corpus/format", &files);
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        std::string text = ReadWhole(path);
        // Compressed seeds are decided by what they hold.
        if (const uint8_t kind = CompressionOf(text.data(), text.size())) {
            StreamText undone = {static_cast<char*>(std::malloc(text.size() + 1)), text.size()};
            ASSERT_NE(undone.Bytes, nullptr);
            std::memcpy(undone.Bytes, text.data(), text.size());
            ASSERT_EQ(DecompressText(kind, "curview", path.c_str(), &undone).Status, 0) << path;
            text.assign(undone.Bytes, undone.Size);
            ReleaseStreamText(&undone);
        }
        const ContentDecision decision = Decide(text);
        // The seed's own name, not the folders above it (a checkout may be named anything).
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const bool native = name.find("native") != std::string::npos;
        const bool table = name.find("table") != std::string::npos || name.find("semicolons") != std::string::npos ||
                           name.find("preamble") != std::string::npos;
        if (native) {
            EXPECT_EQ(decision.Verdict, ContentNative) << path;
        }
        if (table) {
            EXPECT_EQ(decision.Verdict, ContentTable) << path;
        }
        EXPECT_LE(decision.Preamble, 1) << path;
    }
}
