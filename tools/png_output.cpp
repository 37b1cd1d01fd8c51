// The PNG file curview-render writes: the target checked by its file type
// without being opened, and the picture written to a temporary file in the
// same directory, synced, and renamed over the target, its rows packed two
// pixels a byte before libpng takes them. Rests on the POSIX file calls,
// libpng and the screen's palette (platform/screen.h).
#include "tools/png_output.h"

#include <png.h>

#include <csetjmp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <endian.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/screen.h"

// ---- Constants ----------------------------------------------------------

constexpr const char* TemporaryName = ".curview-render-XXXXXX";  // mkstemp pattern beside the target
constexpr mode_t NewFileMode = 0666;                             // before the umask, as fopen makes a file
constexpr mode_t PermissionBits = 07777;
constexpr int PackedRowBytes = ScreenWidth / 2;                  // bytes of a row of 4-bit indices
constexpr int PaletteEntries = 16;

// ---- State --------------------------------------------------------------

// The row being written, packed two 4-bit indices a byte, the left pixel in the high half; all 0.
static uint8_t PackedRow[PackedRowBytes];

// ---- Operations ---------------------------------------------------------

// What a file of this type is, for the message that refuses it.
static const char* FileTypeName(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// The directory part of a path: "." when it has none, "/" for a file at the root.
static std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The path of the temporary file's pattern in the directory.
static std::string TemporaryPattern(const std::string& directory) { return directory + "/" + TemporaryName; }

// Makes a temporary file in the directory; its descriptor and name, or -1 with errno set.
static int MakeTemporary(const std::string& directory, std::string* name) {
    std::string pattern = TemporaryPattern(directory);
    int descriptor = mkstemp(pattern.data());
    if (descriptor >= 0)
        *name = pattern;
    return descriptor;
}

// Fills problem with the reason of the last failed call and returns false.
static bool Failed(std::string* problem) {
    *problem = std::strerror(errno);
    return false;
}

bool CheckOutputTarget(const char* path, OutputTarget* target, std::string* problem) {
    *target = OutputTarget{path, path, "", false, 0, 0, 0};
    struct stat info;
    if (lstat(path, &info) != 0) {
        // A name that ends in a slash can only be a directory's.
        if (errno != ENOENT || target->Path.empty() || target->Path.back() == '/')
            return Failed(problem);
    } else {
        if (S_ISLNK(info.st_mode)) {
            char* named = realpath(path, nullptr);
            if (named == nullptr) {
                if (errno == ENOENT) {
                    *problem = "it is a symbolic link to a file that does not exist";
                    return false;
                }
                return Failed(problem);
            }
            target->FilePath = named;
            std::free(named);
            if (stat(target->FilePath.c_str(), &info) != 0)
                return Failed(problem);
            if (!S_ISREG(info.st_mode)) {
                *problem = "it is a symbolic link to " + target->FilePath + ", " + FileTypeName(info.st_mode);
                return false;
            }
        } else if (!S_ISREG(info.st_mode)) {
            *problem = std::string("it is ") + FileTypeName(info.st_mode);
            return false;
        }
        // As opening it for writing would: a file the user may not write is refused.
        if (access(target->FilePath.c_str(), W_OK) != 0)
            return Failed(problem);
        target->Exists = true;
        target->Mode = info.st_mode & PermissionBits;
        target->Owner = info.st_uid;
        target->Group = info.st_gid;
    }
    target->Directory = DirectoryOf(target->FilePath);
    if (!target->Exists) {
        mode_t mask = umask(0);
        umask(mask);
        target->Mode = NewFileMode & ~mask;
    }
    // A file must be creatable beside it: made and removed again at once.
    std::string probe;
    int descriptor = MakeTemporary(target->Directory, &probe);
    if (descriptor < 0)
        return Failed(problem);
    close(descriptor);
    unlink(probe.c_str());
    return true;
}

// Gives the temporary file the permissions and, where allowed, the owner of the file it replaces.
// Only root may keep another user's file theirs; failing that, the new file is the writer's.
static void TakeOverPermissions(int descriptor, const OutputTarget& target) {
    bool ownerKept = !target.Exists || fchown(descriptor, target.Owner, target.Group) == 0;
    (void)ownerKept;
    fchmod(descriptor, target.Mode);
}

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

// libpng's errors and warnings are not the user's: a picture is written or it is not, and the
// caller says which. An error leaves the writer by its jump, unprinted.
static void StopWriting(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void IgnoreWarning(png_structp, png_const_charp) {}

// Writes the pixels through libpng's own chunk and row writer, each row packed as it is written.
// Only plain records live in this frame, so that libpng's error jump out of it leaves nothing undone.
static bool WritePackedRows(FILE* stream, const uint8_t pixels[ScreenHeight][ScreenWidth]) {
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
    png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_color colours[PaletteEntries];
    for (int i = 0; i < PaletteEntries; ++i)
        colours[i] = png_color{Palette[i][0], Palette[i][1], Palette[i][2]};
    png_set_PLTE(png, info, colours, PaletteEntries);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    for (int y = 0; y < ScreenHeight; ++y) {
        PackRow(pixels[y], PackedRow);
        png_write_row(png, PackedRow);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// NOTE: the bytes are those of libpng's simplified writer for a 16-entry RGB colour map (IHDR of
// 4-bit indices, sRGB perceptual, PLTE, the same zlib settings); the rows come to it packed.
bool WritePackedIndexedPng(FILE* stream, const uint8_t pixels[ScreenHeight][ScreenWidth]) {
    bool written = WritePackedRows(stream, pixels);
    bool flushed = std::fflush(stream) == 0;
    return written && flushed && !std::ferror(stream);
}

bool ReplaceOutputPng(const OutputTarget& target, const uint8_t pixels[480][640], std::string* problem) {
    std::string temporary;
    int descriptor = MakeTemporary(target.Directory, &temporary);
    if (descriptor < 0)
        return Failed(problem);
    TakeOverPermissions(descriptor, target);
    FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        int reason = errno;
        close(descriptor);
        unlink(temporary.c_str());
        errno = reason;
        return Failed(problem);
    }
    errno = 0;
    bool written = WritePackedIndexedPng(stream, pixels);
    int reason = errno;
    if (written && fsync(fileno(stream)) != 0) {
        written = false;
        reason = errno;
    }
    if (fclose(stream) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written && rename(temporary.c_str(), target.FilePath.c_str()) != 0) {
        written = false;
        reason = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        errno = reason != 0 ? reason : EIO;
        return Failed(problem);
    }
    // The rename itself reaches the disk with the directory.
    int directory = open(target.Directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}
