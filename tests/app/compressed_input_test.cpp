// Compressed inputs: gzip, xz and zstd data told by their first bytes, read as the text they hold
// whatever their names, on standard input too; damaged or cut data refused with one line.
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>
#include <string>
#include <vector>
#include "tests/support/scratch_shell.h"

namespace {

const std::string TableText = "t,In,Out\n0,1,2\n0.5,3,4\n1,5,1\n1.5,2,2\n";
const std::string NativeText = "Pump\nTime\nBar\nIn,Out\n3,0.5\n1,2\n3,4\n5,1\n";

std::string Gzip(const std::string& text) {
    z_stream z = {};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Xz(const std::string& text) {
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    size_t written = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                            reinterpret_cast<uint8_t*>(out.data()), &written, out.size());
    out.resize(written);
    return out;
}

std::string Zstd(const std::string& text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 3));
    return out;
}

// The PNG curview-render writes for the arguments, and its status and standard error.
std::string Render(const std::string& arguments, int* status, std::string* errors = nullptr) {
    const std::string out = ScratchDir() + "/out.png";
    std::remove(out.c_str());
    ShellResult run = RunShell("$R " + arguments + " -o out.png");
    *status = run.Status;
    if (errors)
        *errors = run.Error;
    return ReadScratchFile(out);
}

}  // namespace

TEST(CompressedInput, EachKindReadsAsItsTextWhateverItsName) {
    WriteScratch("plain.csv", TableText);
    WriteScratch("plain.dat", NativeText);
    int status = 0;
    const std::string table = Render("--title t plain.csv", &status);
    ASSERT_EQ(status, 0);
    const std::string native = Render("plain.dat", &status);
    ASSERT_EQ(status, 0);
    struct Case {
        const char* Name;
        std::string Bytes;
        const std::string* Expected;
    };
    const Case cases[] = {
        {"table.csv.gz", Gzip(TableText), &table},   {"table.xz", Xz(TableText), &table},
        {"table.zst", Zstd(TableText), &table},      {"table.data", Gzip(TableText), &table},
        {"native.dat.gz", Gzip(NativeText), &native}, {"native.zst", Zstd(NativeText), &native},
        // Two members one after another, as when gzip files are joined.
        {"joined.gz", Gzip(TableText.substr(0, 16)) + Gzip(TableText.substr(16)), &table},
    };
    for (const Case& c : cases) {
        WriteScratch(c.Name, c.Bytes);
        const bool isNative = c.Expected == &native;
        std::string picture = Render(std::string(isNative ? "--title Pump " : "--title t ") + c.Name, &status);
        EXPECT_EQ(status, 0) << c.Name;
        EXPECT_TRUE(!picture.empty() && picture == *c.Expected) << c.Name;
    }
    // Standard input, told by its bytes as a file is.
    WriteScratch("stdin.gz", Gzip(TableText));
    ShellResult piped = RunShell("$R --title t - -o out.png < stdin.gz");
    EXPECT_EQ(piped.Status, 0) << piped.Error;
    EXPECT_TRUE(ReadScratchFile(ScratchDir() + "/out.png") == table);
}

TEST(CompressedInput, DamagedOrCutDataAreRefusedWithOneLine) {
    std::string damaged = Gzip(TableText);
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    std::string cutXz = Xz(TableText);
    cutXz.resize(cutXz.size() / 2);
    std::string cutZstd = Zstd(TableText);
    cutZstd.resize(cutZstd.size() - 3);
    std::string cutGzip = Gzip(TableText);
    cutGzip.resize(cutGzip.size() - 12);
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Kind;
    };
    const Case cases[] = {
        {"damaged.gz", damaged, "gzip"},
        {"cut.gz", cutGzip, "gzip"},
        {"cut.xz", cutXz, "xz"},
        {"cut.zst", cutZstd, "zstd"},
    };
    for (const Case& c : cases) {
        WriteScratch(c.Name, c.Bytes);
        int status = 0;
        std::string errors;
        const std::string picture = Render(c.Name, &status, &errors);
        EXPECT_EQ(status, 2) << c.Name;
        EXPECT_EQ(errors, std::string("curview-render: ") + c.Name + ": damaged " + c.Kind + " data\n") << c.Name;
        EXPECT_EQ(picture, "") << c.Name;
    }
}

TEST(Utf16Input, BothByteOrdersReadAsTheirUtf8AndBadTextIsRefused) {
    WriteScratch("plain.csv", TableText);
    int status = 0;
    const std::string table = Render("--title t plain.csv", &status);
    ASSERT_EQ(status, 0);
    // UTF-16 of ASCII text: each character followed (little end first) or preceded by a zero byte.
    auto utf16 = [](const std::string& text, bool little, bool mark) {
        std::string out = mark ? (little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2)) : std::string();
        for (char c : text) {
            out += little ? std::string(1, c) + '\0' : std::string(1, '\0') + c;
        }
        return out;
    };
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    const Case cases[] = {
        {"little.csv", utf16(TableText, true, true)},
        {"big.csv", utf16(TableText, false, true)},
        {"unmarked.txt", utf16(TableText, true, false)},
        {"packed.csv.gz", Gzip(utf16(TableText, true, true))},
    };
    for (const Case& c : cases) {
        WriteScratch(c.Name, c.Bytes);
        const std::string picture = Render(std::string("--title t ") + c.Name, &status);
        EXPECT_EQ(status, 0) << c.Name;
        EXPECT_TRUE(!picture.empty() && picture == table) << c.Name;
    }
    // A lone high surrogate does not convert.
    WriteScratch("bad.csv", std::string("\xFF\xFEx\0,\0\x00\xD8", 8));
    std::string errors;
    EXPECT_EQ(Render("bad.csv", &status, &errors), "");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors, "curview-render: bad.csv: UTF-16 text that does not convert; save it as UTF-8\n");
}
