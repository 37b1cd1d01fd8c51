// Text-mode files: carriage returns dropped, byte 26 ending the file, read
// errors marked as failures, and which paths can be opened at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "platform/text_file.h"
#include "tests/support/failing_text_source.h"

namespace {

// Every byte a text file gives until its end.
std::string ReadAll(TextFile* file) {
    // Stops at a negative result only, so a NUL byte is kept as text. The file stays open for the
    // caller to look at its flags and close it.
    std::string text;
    for (int c = ReadTextChar(file); c >= 0; c = ReadTextChar(file))
        text += static_cast<char>(c);
    return text;
}

// Besides giving the text, checks that the end was reached without a failure and that closing
// clears the stream pointer.
std::string ReadBuffer(const std::string& bytes) {
    TextFile file;
    EXPECT_TRUE(OpenTextBuffer(&file, bytes.data(), bytes.size()));
    std::string text = ReadAll(&file);
    EXPECT_TRUE(file.Ended);
    EXPECT_FALSE(file.Failed);
    CloseTextFile(&file);
    EXPECT_EQ(file.Stream, nullptr);
    return text;
}

std::string TempPath(const char* name) { return std::string(CURVIEW_BINARY_DIR) + "/" + name; }

}  // namespace

TEST(TextFile, DropsCarriageReturnsWhereverTheyStand) {
    EXPECT_EQ(ReadBuffer("a\r\nb\rc\r\r\n\r"), "a\nbc\n");
    // The lengths are given because a NUL would otherwise end the literal: of the four bytes only
    // the last, the carriage return, is dropped.
    EXPECT_EQ(ReadBuffer(std::string("x\0y\r", 4)), std::string("x\0y", 3));
}

TEST(TextFile, Byte26EndsTheFileAndNothingAfterItIsRead) {
    // The literal is split after \x1a because c and d are hex digits and would be read as part of
    // the escape.
    EXPECT_EQ(ReadBuffer("ab\x1a" "cd\n"), "ab");
    EXPECT_EQ(ReadBuffer("\x1a"), "");
    EXPECT_EQ(ReadBuffer(""), "");

    std::string bytes = "12\x1a" "34";
    TextFile file;
    ASSERT_TRUE(OpenTextBuffer(&file, bytes.data(), bytes.size()));
    EXPECT_EQ(ReadTextChar(&file), '1');
    EXPECT_EQ(ReadTextChar(&file), '2');
    EXPECT_EQ(ReadTextChar(&file), -1);
    // The bytes 34 still follow the mark, so the end has to be remembered: reading on from the
    // stream would give '3'.
    EXPECT_EQ(ReadTextChar(&file), -1) << "a read after the end mark must stay at the end";
    CloseTextFile(&file);
}

TEST(TextFile, ReadErrorEndsTheFileAsFailed) {
    FailingSource source{"ab\r\ncd"};
    TextFile file = OpenFailingTextFile(&source, "broken.dat");
    ASSERT_NE(file.Stream, nullptr);
    // The bytes before the error are still delivered, with the carriage return dropped as usual.
    EXPECT_EQ(ReadAll(&file), "ab\ncd");
    EXPECT_TRUE(file.Ended);
    // Ended is set after a clean end as well; only Failed tells that the text may be incomplete.
    EXPECT_TRUE(file.Failed);
    CloseTextFile(&file);
}

TEST(TextFile, OpensRegularFilesOnly) {
    std::string path = TempPath("text_file_test.dat");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("one\r\ntwo", out);
    std::fclose(out);

    TextFile file;
    ASSERT_TRUE(OpenTextFile(&file, path.c_str()));
    EXPECT_STREQ(file.Path, path.c_str());
    EXPECT_EQ(ReadAll(&file), "one\ntwo");
    EXPECT_FALSE(file.Failed);
    CloseTextFile(&file);
    std::remove(path.c_str());

    EXPECT_FALSE(OpenTextFile(&file, TempPath("no_such_file.dat").c_str()));
    // The system lets a directory or a device be opened for reading, so these refusals depend on a
    // check of the kind of file, not on a failing open.
    EXPECT_FALSE(OpenTextFile(&file, CURVIEW_BINARY_DIR)) << "a directory";
    EXPECT_FALSE(OpenTextFile(&file, "/dev/null")) << "a device";
    EXPECT_FALSE(OpenTextFile(&file, "")) << "an empty name";

    // A pipe without a writer is refused at once instead of waiting for one.
    std::string fifo = TempPath("text_file_test.fifo");
    // A pipe left by an interrupted run would make mkfifo fail, since it does not replace an
    // existing name.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(OpenTextFile(&file, fifo.c_str()));
    std::remove(fifo.c_str());
}

TEST(TextFile, RefusesAFileItMayNotRead) {
    if (geteuid() == 0)
        GTEST_SKIP() << "every file is readable for root";
    std::string path = TempPath("text_file_unreadable.dat");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    // Mode 0 takes the read permission from the owner too. The file can still be removed
    // afterwards, as that depends on the directory's permissions.
    chmod(path.c_str(), 0);
    TextFile file;
    EXPECT_FALSE(OpenTextFile(&file, path.c_str()));
    std::remove(path.c_str());
}

TEST(TextFile, LineBytesAreWholeLinesCutToTheBuffer) {
    // Holds three lines: one too long for the buffer, an empty one, and "xy", which ends at the
    // end mark without a newline; the z after the mark is never reached.
    std::string bytes = "abcdef\r\n\nxy\x1a" "z\n";
    TextFile file;
    ASSERT_TRUE(OpenTextBuffer(&file, bytes.data(), bytes.size()));
    char buffer[5] = "####";
    // A size of 4 leaves room for three characters and the closing NUL, and the result counts the
    // characters stored, not the six in the line.
    EXPECT_EQ(ReadTextLineBytes(&file, buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc") << "the rest of the line is skipped";
    // An empty line gives 0, which keeps it apart from the -1 at the end of the file.
    EXPECT_EQ(ReadTextLineBytes(&file, buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
    // A last line without a newline still counts as a line, and reading it already sets Ended; the
    // -1 comes only with the next call.
    EXPECT_EQ(ReadTextLineBytes(&file, buffer, 4), 2);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_TRUE(file.Ended);
    EXPECT_EQ(ReadTextLineBytes(&file, buffer, 4), -1);
    EXPECT_STREQ(buffer, "xy") << "at the end the buffer is left alone";
    CloseTextFile(&file);

    // A read error in the middle of a line ends the file and marks it failed.
    FailingSource source{"ab\ncd\r"};
    TextFile failing = OpenFailingTextFile(&source, "broken.dat");
    EXPECT_EQ(ReadTextLineBytes(&failing, buffer, 5), 2);
    // The first line is complete before the error is met, so it must not be marked as failed.
    EXPECT_FALSE(failing.Failed);
    // The result for the broken-off line is left unchecked; what counts is that the flags are set
    // and that the next call gives -1.
    ReadTextLineBytes(&failing, buffer, 5);
    EXPECT_TRUE(failing.Failed);
    EXPECT_TRUE(failing.Ended);
    EXPECT_EQ(ReadTextLineBytes(&failing, buffer, 5), -1);
    CloseTextFile(&failing);
}

TEST(TextFile, LineBytesAcrossPiecesNulBytesAndEndMarks) {
    // Lines around the size of one piece of the stream read, with NUL bytes, carriage returns
    // and end marks at every place: the line read gives what the byte read gives.
    for (int length : {0, 1, 2, 126, 127, 128, 129, 254, 255, 256, 300}) {
        // Short lines try every place, longer ones every seventh to keep the number of cases down.
        // When at equals length, no byte is replaced and the line stays plain.
        for (int at = 0; at <= length; at += (length > 10 ? 7 : 1)) {
            for (char special : {'\0', '\r', '\x1a', '\n'}) {
                std::string line(static_cast<size_t>(length), 'v');
                // Running letters instead of one repeated character make a byte lost, doubled or
                // swapped between two pieces show up in the comparison.
                for (size_t i = 0; i < line.size(); ++i)
                    line[i] = static_cast<char>('a' + i % 26);
                if (at < length)
                    line[static_cast<size_t>(at)] = special;
                for (const std::string& bytes : {line, line + "\n", line + "\nnext\n", line + "\r\n"}) {
                    TextFile byChar, byLine;
                    ASSERT_TRUE(OpenTextBuffer(&byChar, bytes.data(), bytes.size()));
                    ASSERT_TRUE(OpenTextBuffer(&byLine, bytes.data(), bytes.size()));
                    // Two files over the same bytes advance line by line together: the byte read
                    // builds the expected line, then the line read must give the same.
                    for (;;) {
                        std::string expected;
                        int c = ReadTextChar(&byChar);
                        // An end before any byte means no line is left, unlike a newline at once,
                        // which is an empty line. A file of a single carriage return gives no
                        // byte, so the line read must answer -1 there, not 0.
                        bool none = c < 0;
                        for (; c >= 0 && c != '\n'; c = ReadTextChar(&byChar))
                            expected += static_cast<char>(c);
                        // 400 is more than the longest line of 300 and its NUL, so nothing is cut
                        // here; the filler shows whether the closing NUL was really written.
                        std::vector<char> buffer(400, '#');
                        int got = ReadTextLineBytes(&byLine, buffer.data(), 400);
                        if (none) {
                            ASSERT_EQ(got, -1) << length << " " << at << " " << int(special);
                            break;
                        }
                        // The string is built from the returned length, so NUL bytes within the
                        // line are compared too; max keeps a -1 from turning into a huge size.
                        ASSERT_EQ(std::string(buffer.data(), static_cast<size_t>(std::max(got, 0))), expected)
                            << length << " " << at << " " << int(special);
                        ASSERT_EQ(buffer[static_cast<size_t>(got)], '\0');
                    }
                    CloseTextFile(&byChar);
                    CloseTextFile(&byLine);
                }
            }
        }
    }
}
