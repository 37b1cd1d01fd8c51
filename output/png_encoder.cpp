// The PNG encoder: the rows packed two pixels a byte (sixteen pairs at a time
// in SSE2 lanes, a word at a time elsewhere) before libpng's own chunk and row
// writer takes them, instead of 8-bit rows that libpng packs byte by byte.
// Rests on libpng and the screen's palette (platform/screen.h).
#include "output/png_encoder.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <endian.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "platform/screen.h"

// ---- Constants ----------------------------------------------------------

constexpr int PackedRowBytes = ScreenWidth / 2;  // bytes of a row of 4-bit indices
constexpr int ScaledRowBytes = ScreenWidth * PngScaleMax / 2;  // bytes of a row at the largest scale
constexpr int PaletteEntries = 16;

// ---- State --------------------------------------------------------------

// The row being written, packed two 4-bit indices a byte, the left pixel in the high half; all 0.
static uint8_t PackedRow[PackedRowBytes];
// A row written scaled: each pixel scale times over, packed as PackedRow; all 0.
static uint8_t ScaledRow[ScaledRowBytes];

// ---- Operations ---------------------------------------------------------

// Packs one row two pixels a byte, the left one in the high half, as libpng packs 4-bit indices:
// sixteen pairs at a time in SSE2 lanes where the machine has them, else four pairs a word.
static void PackRow(const uint8_t* row, uint8_t* packed) {
    static_assert(ScreenWidth % 32 == 0, "rows are packed 32 pixels at a time");
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(0x0F), lanes = _mm_set1_epi16(0x00FF);
    for (int i = 0; i < ScreenWidth; i += 32) {
        // Each 16-bit lane holds a pair, its left pixel in the low byte: the left one shifted up a half,
        // the right one below it, in the lane's low byte; the pack takes the low bytes of both halves.
        const __m128i first = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), low);
        const __m128i second = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 16)), low);
        const __m128i firstPairs = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(first, 4), _mm_srli_epi16(first, 8)), lanes);
        const __m128i secondPairs =
            _mm_and_si128(_mm_or_si128(_mm_slli_epi16(second, 4), _mm_srli_epi16(second, 8)), lanes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + i / 2), _mm_packus_epi16(firstPairs, secondPairs));
    }
#else
    for (int i = 0; i < ScreenWidth; i += 8) {
        // Eight pixels read as one little-endian word whose 16-bit lanes are the pairs.
        uint64_t word = 0;
        std::memcpy(&word, row + i, sizeof word);
        word = le64toh(word) & 0x0F0F0F0F0F0F0F0Full;
        word = ((word << 4) | (word >> 8)) & 0x00FF00FF00FF00FFull;
        word = (word | (word >> 8)) & 0x0000FFFF0000FFFFull;
        word = word | (word >> 16);
        const uint32_t bytes = htole32(uint32_t(word));
        std::memcpy(packed + i / 2, &bytes, sizeof bytes);
    }
#endif
}

// Packs one row with each pixel scale times over, two 4-bit indices a byte, the left one in the high half.
static void PackScaledRow(const uint8_t* row, int scale, uint8_t* packed) {
    int at = 0;
    for (int x = 0; x < ScreenWidth; ++x) {
        const uint8_t index = row[x] & 0x0F;
        for (int copy = 0; copy < scale; ++copy, ++at) {
            if (at % 2 == 0)
                packed[at / 2] = uint8_t(index << 4);
            else
                packed[at / 2] = uint8_t(packed[at / 2] | index);
        }
    }
}

// libpng's errors and warnings are not the user's: a picture is written or it is not, and the
// caller says which. An error leaves the writer by its jump, unprinted.
static void StopWriting(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void IgnoreWarning(png_structp, png_const_charp) {}

// Writes the pixels through libpng's own chunk and row writer, each row packed as it is written,
// scaled: each row written scale times, each pixel scale times over.
// Only plain records live in this frame, so that libpng's error jump out of it leaves nothing undone.
static bool WritePackedRows(FILE* stream, const uint8_t pixels[ScreenHeight][ScreenWidth], int scale) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopWriting, IgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_benign_errors(png, 0);
    png_init_io(png, stream);
    png_set_IHDR(png, info, png_uint_32(ScreenWidth * scale), png_uint_32(ScreenHeight * scale), 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_color colours[PaletteEntries];
    for (int i = 0; i < PaletteEntries; ++i)
        colours[i] = png_color{Palette[i][0], Palette[i][1], Palette[i][2]};
    png_set_PLTE(png, info, colours, PaletteEntries);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    for (int y = 0; y < ScreenHeight; ++y) {
        if (scale == 1) {
            PackRow(pixels[y], PackedRow);
            png_write_row(png, PackedRow);
            continue;
        }
        PackScaledRow(pixels[y], scale, ScaledRow);
        for (int copy = 0; copy < scale; ++copy)
            png_write_row(png, ScaledRow);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// NOTE: the bytes are those of libpng's simplified writer for a 16-entry RGB colour map (IHDR of
// 4-bit indices, sRGB perceptual, PLTE, the same zlib settings), which the headless screen and
// curview-render have always written; the rows come to it packed.
bool WriteIndexedPngStream(FILE* stream, const uint8_t pixels[ScreenHeight][ScreenWidth]) {
    return WriteScaledIndexedPngStream(stream, pixels, 1);
}

bool WriteScaledIndexedPngStream(FILE* stream, const uint8_t pixels[ScreenHeight][ScreenWidth], int scale) {
    if (scale < 1 || scale > PngScaleMax)
        return false;
    bool written = WritePackedRows(stream, pixels, scale);
    bool flushed = std::fflush(stream) == 0;
    return written && flushed && !std::ferror(stream);
}

bool IndexedPngBytes(const uint8_t pixels[ScreenHeight][ScreenWidth], std::string* bytes) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr)
        return false;
    bool written = WriteIndexedPngStream(stream, pixels);
    bool closed = std::fclose(stream) == 0;
    if (written && closed)
        bytes->assign(buffer, size);
    std::free(buffer);
    return written && closed;
}


bool WriteIndexedPng(const char* path, const uint8_t pixels[ScreenHeight][ScreenWidth]) {
    FILE* stream = std::fopen(path, "wb");
    if (stream == nullptr)
        return false;
    bool written = WriteIndexedPngStream(stream, pixels);
    int reason = errno;
    if (std::fclose(stream) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (!written) {
        // As libpng's own file writer: no part of a picture is left behind.
        std::remove(path);
        errno = reason;
    }
    return written;
}
