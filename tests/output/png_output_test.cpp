// The PNG curview-render writes: its rows packed before libpng takes them give
// the bytes of the headless screen's PNG writer, for every kind of picture, and
// a stream that cannot take them gives false as there.
#include "output/png_output.h"

#include "platform/headless.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

uint8_t Picture[480][640];

// The bytes a writer put into a temporary stream, or "failed" when it gave false.
std::string WrittenBytes(bool (*writer)(FILE*, const uint8_t[480][640])) {
    FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr)
        return "no stream";
    if (!writer(stream, Picture)) {
        std::fclose(stream);
        return "failed";
    }
    std::rewind(stream);
    std::string bytes;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, stream)) > 0;)
        bytes.append(block, got);
    std::fclose(stream);
    return bytes;
}

struct PictureCase {
    const char* Name;
    uint8_t (*Pixel)(int x, int y, std::mt19937& random);
};

// Pictures whose packing goes wrong in different ways: a pair swapped, a half lost, a
// word's lanes out of order, a high half of the byte not cleared, a row's end missed.
const PictureCase PictureCases[] = {
    {"black", [](int, int, std::mt19937&) { return uint8_t(0); }},
    {"white", [](int, int, std::mt19937&) { return uint8_t(15); }},
    {"every colour along each row", [](int x, int, std::mt19937&) { return uint8_t(x % 16); }},
    {"colours across rows and columns", [](int x, int y, std::mt19937&) { return uint8_t((x * 7 + y * 3) % 16); }},
    {"one lit pixel at each row's end", [](int x, int y, std::mt19937&) { return uint8_t(x == 639 ? 1 + y % 15 : 0); }},
    {"one lit pixel at each row's start", [](int x, int y, std::mt19937&) { return uint8_t(x == 0 ? 1 + y % 15 : 0); }},
    {"random colours", [](int, int, std::mt19937& random) { return uint8_t(random() % 16); }},
    {"random bytes, high halves set", [](int, int, std::mt19937& random) { return uint8_t(random() % 256); }},
    {"sparse curves", [](int x, int y, std::mt19937& random) {
         return uint8_t((y == 200 + (x * x) % 97 || random() % 50 == 0) ? 3 + x % 12 : 0); }},
};

}  // namespace

TEST(PackedPngTest, BytesAreTheHeadlessWritersForEveryPicture) {
    std::mt19937 random(20261220);
    for (const PictureCase& c : PictureCases) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                Picture[y][x] = c.Pixel(x, y, random);
        const std::string expected = WrittenBytes(WriteIndexedPngStream);
        ASSERT_GT(expected.size(), 100u) << c.Name;
        EXPECT_TRUE(WrittenBytes(WritePackedIndexedPng) == expected) << c.Name;
    }
}

// Nothing is said on standard error: the caller writes the one message there.
TEST(PackedPngTest, AStreamThatCannotTakeThePictureGivesFalseSilently) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            Picture[y][x] = uint8_t((x ^ y) % 16);
    FILE* said = std::tmpfile();
    ASSERT_NE(said, nullptr);
    std::fflush(stderr);
    const int standardError = dup(STDERR_FILENO);
    ASSERT_GE(standardError, 0);
    dup2(fileno(said), STDERR_FILENO);
    FILE* full = std::fopen("/dev/full", "wb");
    FILE* readOnly = std::fopen("/dev/null", "rb");
    const bool fullWritten = full != nullptr && WritePackedIndexedPng(full, Picture);
    const bool readOnlyWritten = readOnly != nullptr && WritePackedIndexedPng(readOnly, Picture);
    std::fflush(stderr);
    dup2(standardError, STDERR_FILENO);
    close(standardError);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(readOnly, nullptr);
    std::fclose(full);
    std::fclose(readOnly);
    EXPECT_FALSE(fullWritten);
    EXPECT_FALSE(readOnlyWritten);
    EXPECT_EQ(std::ftell(said), 0L);
    std::fclose(said);
}
