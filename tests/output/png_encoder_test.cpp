// The PNG encoder: its bytes are those the headless screen has always written
// (libpng's simplified writer with the 16-entry colour map, kept here as the
// reference) for every kind of picture, and they read back pixel for pixel
// with the adapter's palette; a stream or a path that cannot take them gives
// false, silently; scaled, each pixel reads back as a square.
#include "output/png_encoder.h"

#include "platform/screen.h"
#include "tests/support/run_in_child.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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
    const std::string bytes = ReadWholeStream(stream);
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

// The reference: the PNG as the headless screen wrote it before there was one encoder, through
// libpng's simplified writer, flushed; false when a write or the flush failed.
bool WriteSimplifiedPng(FILE* stream, const uint8_t pixels[480][640]) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 640;
    image.height = 480;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    int written = png_image_write_to_stdio(&image, stream, 0, pixels, 640, Palette);
    png_image_free(&image);
    bool flushed = std::fflush(stream) == 0;
    return written != 0 && flushed && !std::ferror(stream);
}

// Fills Picture with a case's pixels, from the same random sequence each time.
void FillPicture(const PictureCase& c, std::mt19937& random) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            Picture[y][x] = c.Pixel(x, y, random);
}

// Reads back a PNG; false when libpng cannot read it.
struct PngContents {
    png_uint_32 Width = 0, Height = 0;
    int BitDepth = 0, ColourType = 0;
    std::vector<png_color> Palette;
    std::vector<uint8_t> Pixels;
};

bool ReadPng(const std::string& path, PngContents& contents) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &contents.Width, &contents.Height, &contents.BitDepth, &contents.ColourType, nullptr,
                 nullptr, nullptr);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries))
        contents.Palette.assign(palette, palette + entries);
    png_set_packing(png);
    png_read_update_info(png, info);
    contents.Pixels.resize(size_t(contents.Width) * contents.Height);
    for (png_uint_32 y = 0; y < contents.Height; ++y)
        png_read_row(png, contents.Pixels.data() + size_t(y) * contents.Width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// The PNG holds 640x480 palette indices with the 16 colours of the adapter.
TEST(PngEncoderTest, WritesAnIndexedPngThatReadsBackPixelForPixel) {
    static uint8_t pixels[480][640];
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[y][x] = uint8_t((x / 7 + y * 3) % 16);
    std::string path = std::string(CURVIEW_BINARY_DIR) + "/png_encoder_test_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(WriteIndexedPng(path.c_str(), pixels));
    PngContents contents;
    ASSERT_TRUE(ReadPng(path, contents));
    std::remove(path.c_str());
    EXPECT_EQ(contents.Width, 640u);
    EXPECT_EQ(contents.Height, 480u);
    EXPECT_EQ(contents.ColourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_TRUE(contents.BitDepth == 8 || contents.BitDepth == 4) << contents.BitDepth;
    ASSERT_EQ(contents.Palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(contents.Palette[i].red, Palette[i][0]) << i;
        EXPECT_EQ(contents.Palette[i].green, Palette[i][1]) << i;
        EXPECT_EQ(contents.Palette[i].blue, Palette[i][2]) << i;
    }
    size_t wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            wrong += contents.Pixels[size_t(y) * 640 + x] != pixels[y][x];
    EXPECT_EQ(wrong, 0u);
}

// Written to an open stream the PNG holds the same bytes; a stream that cannot take them gives false.
TEST(PngEncoderTest, TheSamePngGoesToAnOpenStream) {
    static uint8_t pixels[480][640];
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[y][x] = uint8_t((x * y / 31) % 16);
    std::string path = std::string(CURVIEW_BINARY_DIR) + "/png_encoder_test_stream_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(WriteIndexedPng(path.c_str(), pixels));
    FILE* named = std::fopen(path.c_str(), "rb");
    ASSERT_NE(named, nullptr);
    std::vector<char> expected(1 << 20);
    expected.resize(std::fread(expected.data(), 1, expected.size(), named));
    std::fclose(named);
    std::remove(path.c_str());
    FILE* stream = std::tmpfile();
    ASSERT_TRUE(WriteIndexedPngStream(stream, pixels));
    std::rewind(stream);
    std::vector<char> written(expected.size() + 1);
    written.resize(std::fread(written.data(), 1, written.size(), stream));
    std::fclose(stream);
    EXPECT_TRUE(written == expected);
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(WriteIndexedPngStream(full, pixels));
    std::fclose(full);
}

// A path that cannot be written gives false.
TEST(PngEncoderTest, AnUnwritablePathGivesFalse) {
    static uint8_t pixels[480][640];
    EXPECT_FALSE(WriteIndexedPng("/no/such/directory/screen.png", pixels));
    EXPECT_FALSE(WriteIndexedPng("", pixels));
}

}  // namespace

TEST(PackedPngTest, BytesAreTheHeadlessWritersForEveryPicture) {
    std::mt19937 random(20261220);
    for (const PictureCase& c : PictureCases) {
        FillPicture(c, random);
        const std::string expected = WrittenBytes(WriteSimplifiedPng);
        ASSERT_GT(expected.size(), 100u) << c.Name;
        EXPECT_TRUE(WrittenBytes(WriteIndexedPngStream) == expected) << c.Name;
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
    const bool fullWritten = full != nullptr && WriteIndexedPngStream(full, Picture);
    const bool readOnlyWritten = readOnly != nullptr && WriteIndexedPngStream(readOnly, Picture);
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

// Every picture of the table reads back as its pixels' low halves, with the adapter's palette.
TEST(PackedPngTest, EveryPictureReadsBackPixelForPixel) {
    std::mt19937 random(20270102);
    const std::string path = std::string(CURVIEW_BINARY_DIR) + "/png_encoder_test_every_" + std::to_string(getpid()) + ".png";
    for (const PictureCase& c : PictureCases) {
        FillPicture(c, random);
        ASSERT_TRUE(WriteIndexedPng(path.c_str(), Picture)) << c.Name;
        PngContents contents;
        ASSERT_TRUE(ReadPng(path, contents)) << c.Name;
        std::remove(path.c_str());
        ASSERT_EQ(contents.Width, 640u) << c.Name;
        ASSERT_EQ(contents.Height, 480u) << c.Name;
        EXPECT_EQ(contents.BitDepth, 4) << c.Name;
        ASSERT_EQ(contents.Palette.size(), 16u) << c.Name;
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(contents.Palette[i].red == Palette[i][0] && contents.Palette[i].green == Palette[i][1] &&
                        contents.Palette[i].blue == Palette[i][2]) << c.Name << ", entry " << i;
        size_t wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                wrong += contents.Pixels[size_t(y) * 640 + x] != (Picture[y][x] & 0x0F);
        EXPECT_EQ(wrong, 0u) << c.Name;
    }
}

// A file that fills up part way (a file size limit here) gives false and is not left at the path.
TEST(PngEncoderTest, AFileThatCannotTakeThePictureIsNotLeftBehind) {
    std::mt19937 random(7);
    FillPicture(PictureCases[6], random);  // random colours: far more than the limit's bytes
    const std::string path = std::string(CURVIEW_BINARY_DIR) + "/png_encoder_test_limit_" + std::to_string(getpid()) + ".png";
    ChildOutcome outcome = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::printf("%s", WriteIndexedPng(path.c_str(), Picture) ? "written" : "refused");
    });
    struct stat info;
    const bool left = stat(path.c_str(), &info) == 0;
    std::remove(path.c_str());
    EXPECT_TRUE(outcome.Returned) << outcome.Errors;
    EXPECT_EQ(outcome.Output, "refused");
    EXPECT_EQ(outcome.Errors, "");
    EXPECT_FALSE(left);
}

// Scaled by N, every pixel is a square of N by N of its index, in a PNG N times as wide and high with
// the same palette; at 1 the bytes are the unscaled writer's; a factor outside 1 to 8 writes nothing.
TEST(ScaledPngTest, EachPixelIsASquareOfTheScale) {
    std::mt19937 random(20270103);
    const std::string path = std::string(CURVIEW_BINARY_DIR) + "/png_encoder_test_scaled_" + std::to_string(getpid()) + ".png";
    const int scales[] = {1, 2, 3, 8};
    const PictureCase* const pictures[] = {&PictureCases[2], &PictureCases[5], &PictureCases[7]};
    for (const PictureCase* picture : pictures) {
        const PictureCase& c = *picture;
        FillPicture(c, random);
        for (int scale : scales) {
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            const bool written = WriteScaledIndexedPngStream(file, Picture, scale);
            std::fclose(file);
            ASSERT_TRUE(written) << c.Name << " at " << scale;
            if (scale == 1) {
                FILE* back = std::fopen(path.c_str(), "rb");
                ASSERT_NE(back, nullptr);
                const std::string bytes = ReadWholeStream(back);
                std::fclose(back);
                EXPECT_TRUE(bytes == WrittenBytes(WriteIndexedPngStream)) << c.Name;
            }
            PngContents contents;
            ASSERT_TRUE(ReadPng(path, contents)) << c.Name << " at " << scale;
            std::remove(path.c_str());
            ASSERT_EQ(contents.Width, 640u * unsigned(scale)) << c.Name;
            ASSERT_EQ(contents.Height, 480u * unsigned(scale)) << c.Name;
            EXPECT_EQ(contents.BitDepth, 4) << c.Name;
            ASSERT_EQ(contents.Palette.size(), 16u) << c.Name;
            size_t wrong = 0;
            for (int y = 0; y < 480 * scale; ++y)
                for (int x = 0; x < 640 * scale; ++x)
                    wrong += contents.Pixels[size_t(y) * 640 * size_t(scale) + size_t(x)] !=
                             (Picture[y / scale][x / scale] & 0x0F);
            EXPECT_EQ(wrong, 0u) << c.Name << " at " << scale;
        }
    }
    for (int scale : {0, -1, 9, 64}) {
        FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(WriteScaledIndexedPngStream(stream, Picture, scale)) << scale;
        EXPECT_EQ(std::ftell(stream), 0L) << scale;
        std::fclose(stream);
    }
}

// The bytes made in memory for a saved screen are the stream writer's.
TEST(ScaledPngTest, TheBytesInMemoryAreTheStreamWritersBytes) {
    std::mt19937 random(11);
    for (const PictureCase& c : PictureCases) {
        FillPicture(c, random);
        std::string bytes;
        ASSERT_TRUE(IndexedPngBytes(Picture, &bytes)) << c.Name;
        EXPECT_TRUE(bytes == WrittenBytes(WriteIndexedPngStream)) << c.Name;
    }
}
