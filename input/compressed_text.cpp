// Compressed text read whole into memory and replaced by what it holds: gzip
// with zlib (members one after another, as gzip writes them when files are
// joined), xz with liblzma's stream decoder (concatenated streams too), zstd
// with libzstd's streaming decoder (frames one after another). The text grows
// in a block that doubles, so that its final size costs a few copies at most.
// Rests on zlib, liblzma and libzstd.
#include "input/compressed_text.h"
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t FirstOutputBytes = size_t(1) << 20;  // room first given to the text, 1 MiB
constexpr unsigned ZlibWindowAnyHeader = 15 + 32;      // window bits: the largest window, gzip or zlib headers

// ---- Records ------------------------------------------------------------

// The text being written: a block from malloc, grown by doubling, one zero byte kept after it.
struct GrowingText {
    char* Bytes;      // owned, null
    size_t Size;      // bytes written, 0
    size_t Capacity;  // bytes of the block, 0
};

// ---- Operations ---------------------------------------------------------

uint8_t CompressionOf(const char* bytes, size_t size) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (size >= 2 && b[0] == 0x1F && b[1] == 0x8B)
        return GzipData;
    if (size >= 6 && std::memcmp(b, "\xFD" "7zXZ\0", 6) == 0)
        return XzData;
    if (size >= 4 && b[0] == 0x28 && b[1] == 0xB5 && b[2] == 0x2F && b[3] == 0xFD)
        return ZstdData;
    return NotCompressed;
}

const char* CompressionName(uint8_t kind) {
    return kind == GzipData ? "gzip" : kind == XzData ? "xz" : kind == ZstdData ? "zstd" : "uncompressed";
}

// Makes room for at least one more byte and its zero after it; false when the bound or memory says no.
static bool GrowOutput(GrowingText* out, bool* tooLarge) {
    if (out->Capacity - out->Size > 1)
        return true;
    size_t wanted = out->Capacity == 0 ? FirstOutputBytes : out->Capacity * 2;
    if (wanted > DecompressedByteLimit + 1)
        wanted = DecompressedByteLimit + 1;
    if (wanted <= out->Capacity) {
        *tooLarge = true;
        return false;
    }
    char* grown = static_cast<char*>(std::realloc(out->Bytes, wanted));
    if (!grown)
        return false;
    out->Bytes = grown;
    out->Capacity = wanted;
    return true;
}

// The room left in out for the decoder, one byte kept for the zero after the text.
static size_t RoomLeft(const GrowingText& out) { return out.Capacity - out.Size - 1; }

// Decodes gzip members one after another; 0 when done, 1 for damaged or cut data, 2 when out of room.
static int DecodeGzip(const char* in, size_t size, GrowingText* out, bool* tooLarge) {
    constexpr size_t Slice = size_t(1) << 30;  // bytes zlib's 32-bit counts take at once
    z_stream z = {};
    if (inflateInit2(&z, int(ZlibWindowAnyHeader)) != Z_OK)
        return 2;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    size_t left = size;
    int outcome = 0;
    for (;;) {
        if (!GrowOutput(out, tooLarge)) {
            outcome = 2;
            break;
        }
        const uInt given = uInt(left < Slice ? left : Slice);
        const size_t room = RoomLeft(*out) < Slice ? RoomLeft(*out) : Slice;
        z.avail_in = given;
        z.next_out = reinterpret_cast<Bytef*>(out->Bytes + out->Size);
        z.avail_out = uInt(room);
        const int code = inflate(&z, Z_NO_FLUSH);
        out->Size += room - z.avail_out;
        left -= given - z.avail_in;
        if (code == Z_STREAM_END) {
            // Another member may follow, as when gzip files are joined; anything else after it is passed over.
            if (left == 0 || CompressionOf(reinterpret_cast<const char*>(z.next_in), left) != GzipData)
                break;
            inflateReset(&z);
            continue;
        }
        if (code == Z_OK || (code == Z_BUF_ERROR && z.avail_out == 0))
            continue;
        outcome = code == Z_MEM_ERROR ? 2 : 1;  // Z_BUF_ERROR with room left: the data end before the member
        break;
    }
    inflateEnd(&z);
    return outcome;
}

// Decodes xz streams one after another; the same answers as DecodeGzip.
static int DecodeXz(const char* in, size_t size, GrowingText* out, bool* tooLarge) {
    lzma_stream x = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&x, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
        return 2;
    x.next_in = reinterpret_cast<const uint8_t*>(in);
    x.avail_in = size;
    int outcome = 0;
    for (;;) {
        if (!GrowOutput(out, tooLarge)) {
            outcome = 2;
            break;
        }
        const size_t room = RoomLeft(*out);
        x.next_out = reinterpret_cast<uint8_t*>(out->Bytes + out->Size);
        x.avail_out = room;
        const lzma_ret code = lzma_code(&x, x.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
        out->Size += room - x.avail_out;
        if (code == LZMA_STREAM_END)
            break;
        if (code != LZMA_OK) {
            outcome = code == LZMA_MEM_ERROR ? 2 : 1;
            break;
        }
    }
    lzma_end(&x);
    return outcome;
}

// Decodes zstd frames one after another; the same answers as DecodeGzip.
static int DecodeZstd(const char* in, size_t size, GrowingText* out, bool* tooLarge) {
    ZSTD_DStream* z = ZSTD_createDStream();
    if (!z)
        return 2;
    ZSTD_inBuffer input = {in, size, 0};
    int outcome = 0;
    size_t last = 1;  // the decoder's last answer: 0 once a frame is complete
    while (input.pos < input.size || last != 0) {
        if (!GrowOutput(out, tooLarge)) {
            outcome = 2;
            break;
        }
        ZSTD_outBuffer output = {out->Bytes + out->Size, RoomLeft(*out), 0};
        const size_t before = input.pos;
        last = ZSTD_decompressStream(z, &output, &input);
        out->Size += output.pos;
        if (ZSTD_isError(last)) {
            outcome = 1;
            break;
        }
        if (input.pos == input.size && last != 0 && output.pos == 0 && before == input.pos) {
            outcome = 1;  // the data end inside a frame: cut
            break;
        }
    }
    ZSTD_freeDStream(z);
    return outcome;
}

InputResult DecompressText(uint8_t kind, const char* programName, const char* name, StreamText* text) {
    GrowingText out = {nullptr, 0, 0};
    bool tooLarge = false;
    const int outcome = kind == GzipData ? DecodeGzip(text->Bytes, text->Size, &out, &tooLarge)
                        : kind == XzData ? DecodeXz(text->Bytes, text->Size, &out, &tooLarge)
                                         : DecodeZstd(text->Bytes, text->Size, &out, &tooLarge);
    ReleaseStreamText(text);
    if (outcome != 0) {
        std::free(out.Bytes);
        if (outcome == 2 && !tooLarge)
            return NoMemoryFailure();
        const std::string what = tooLarge ? std::string(CompressionName(kind)) + " data that hold more than 4 GiB"
                                          : std::string("damaged ") + CompressionName(kind) + " data";
        return InputFailure(CannotOpenStatus, std::string(programName) + ": " + name + ": " + what + "\n", true);
    }
    if (!out.Bytes && !GrowOutput(&out, &tooLarge))
        return NoMemoryFailure();
    out.Bytes[out.Size] = '\0';
    *text = StreamText{out.Bytes, out.Size};
    return InputResult{};
}
