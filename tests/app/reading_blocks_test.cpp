// The loader's reading against the reading it replaced: lines split from the
// text file's blocks read ahead against the C library's stream line read, and
// values read with one conversion against the number grammar's own scan, over
// random bytes, lines across block edges, failing reads and the loader corpus.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include "input/number_grammar.h"
#include "fuzz/reading_invariants.h"
#include "platform/text_file.h"
#include "tests/support/failing_text_source.h"
#include "tests/support/test_support.h"

namespace {

// Random bytes of length from alphabet, each byte picked with the same chance.
std::string RandomText(std::mt19937& random, size_t length, const std::string& alphabet) {
    std::string text(length, ' ');
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (char& c : text)
        c = alphabet[pick(random)];
    return text;
}

// Bytes of lines, carriage returns, NUL bytes and now and then an end mark.
const std::string LineAlphabet = std::string("abc,1.5 \t\n\n\r\0", 14) + std::string(40, 'x');

// The bytes of one corpus file.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ReadingBlocks, LinesOfRandomBytesAreTheStreamsLines) {
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        const size_t length = std::uniform_int_distribution<size_t>(0, 600)(random);
        std::string bytes = RandomText(random, length, LineAlphabet);
        if (round % 5 == 0 && !bytes.empty())
            bytes[length / 2] = 26;
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(CompareLineReads(bytes), nullptr);
        EXPECT_EQ(CompareLineReads(bytes, 37), nullptr);
        EXPECT_EQ(CompareLineReads(bytes, 1), nullptr);
    }
}

TEST(ReadingBlocks, LinesAcrossTheEdgesOfTheBlocksReadAhead) {
    // A line ending, a carriage return, an end mark or a NUL byte at every place around the edge
    // of the first and the second block, in lines shorter and longer than the loader's buffer.
    for (size_t lineLength : {size_t(50), size_t(4095), size_t(4096), size_t(9000)}) {
        for (char special : {'\n', '\r', '\x1a', '\0'}) {
            for (size_t edge : {TextAheadSize, 2 * TextAheadSize}) {
                for (size_t at = edge - 3; at <= edge + 3; ++at) {
                    std::string bytes;
                    while (bytes.size() < edge + 200) {
                        bytes += std::string(lineLength, 'v');
                        bytes += '\n';
                    }
                    bytes[at] = special;
                    SCOPED_TRACE(std::to_string(lineLength) + " " + std::to_string(int(special)) + " at " +
                                 std::to_string(at));
                    EXPECT_EQ(CompareLineReads(bytes), nullptr);
                    EXPECT_EQ(CompareLineReads(bytes.substr(0, at + 1)), nullptr) << "ending at the byte";
                }
            }
        }
    }
}

TEST(ReadingBlocks, AFailingReadIsMetAtTheSameLine) {
    // Both read a stream that fails after its bytes, handed over a few at a time. The line read
    // that meets the failure is not compared: the stream's line read drops the piece it was reading.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        const size_t length = std::uniform_int_distribution<size_t>(0, 400)(random);
        const size_t perRead = std::uniform_int_distribution<size_t>(1, 200)(random);
        const std::string bytes = RandomText(random, length, LineAlphabet);
        FailingSource source{bytes, perRead}, referenceSource{bytes, perRead};
        TextFile* file = new TextFile(OpenFailingTextFile(&source, "broken.dat"));
        TextFile opened = OpenFailingTextFile(&referenceSource, "broken.dat");
        StreamLineFile reference{opened.Stream, false, false};
        SCOPED_TRACE("round " + std::to_string(round));
        for (int k = 0;; ++k) {
            char line[DataLineSize], expected[DataLineSize];
            const int size = LoaderLineSize(k);
            const int got = ReadTextLineBytes(file, line, size);
            const int want = ReadStreamLineBytes(&reference, expected, size);
            ASSERT_EQ(file->Failed, reference.Failed) << "read " << k;
            ASSERT_EQ(file->Ended, reference.Ended) << "read " << k;
            if (file->Failed)
                break;
            ASSERT_EQ(got, want) << "read " << k;
            if (got < 0)
                break;
            ASSERT_EQ(std::string(line, size_t(got)), std::string(expected, size_t(want))) << "read " << k;
        }
        EXPECT_TRUE(file->Failed) << "every source here ends in a read error";
        CloseTextFile(file);
        std::fclose(reference.Stream);
        delete file;
    }
}

TEST(ReadingBlocks, NumbersReadWithOneConversionAreTheGrammars) {
    const char* const edges[] = {
        "", "1", "-1", "+1", "--1", "+-1", "-+1", " \t\v\f\r-7", "1e", "1e+", "1e-", "1E5", "1e+5x", ".5", "-.5e-3",
        "5.", "5.e3", ".", "-.", ".e5", "e5", "1..5", "1.5.5", "0x1p3", "inf", "-inf", "nan", "infinity",
        "1e400", "-1e400", "1e-400", "-1e-400", "0.0000000000000000000000000000000000000000000001",
        "-0", "-0.0e-999", "00000000000000000000000001", "1e99999999999", "-1e-99999999999",
        "340282356779733661637539395458142568448", "340282356779733661637539395458142568447.9",
        "3.4028235677973366e38", "1.4012984643248170e-45", "7.0064923216240854e-46", "7.0064923216240862e-46",
        "123456789012345678901234567890e-20", "1,2,3", ",1", "1,,2", "12 ,3", "1e5,2e-3,.5,-,+",
        "0.099998,7.999804,1.499400,-19.9975,12,-1.313426"};
    for (const char* text : edges)
        EXPECT_EQ(CompareNumberReads(text, std::strlen(text)), nullptr) << text;
    std::string digits(300, '7');
    EXPECT_EQ(CompareNumberReads(digits.c_str(), digits.size()), nullptr);
    digits += "e-290";
    EXPECT_EQ(CompareNumberReads(digits.c_str(), digits.size()), nullptr);
    EXPECT_EQ(CompareNumberReads("1\0" "5", 3), nullptr) << "the text ends at a NUL byte";

    std::mt19937 random(7);
    const std::string alphabet = std::string(" \t+-.eE,x0123456789000111999", 28);
    for (int round = 0; round < 20000; ++round) {
        const size_t length = std::uniform_int_distribution<size_t>(0, 30)(random);
        const std::string text = RandomText(random, length, alphabet);
        ASSERT_EQ(CompareNumberReads(text.data(), text.size()), nullptr) << "\"" << text << "\"";
    }
}

TEST(ReadingBlocks, TheLoaderCorpusReadsAsBefore) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("tests/corpus/loader"))) {
        if (!entry.is_regular_file())
            continue;
        const std::string bytes = ReadBytes(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(CompareLineReads(bytes), nullptr);
        EXPECT_EQ(CompareLineReads(bytes, 37), nullptr);
        EXPECT_EQ(CompareNumberReadsOfLines(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), nullptr);
        ++files;
    }
    EXPECT_GT(files, 10);
}
