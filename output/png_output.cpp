// The PNG file curview-render writes: the target checked by its file type
// without being opened, and the picture written to a temporary file made in
// the same directory before the run, synced, and renamed over the target, its
// rows packed two pixels a byte before libpng takes them. The temporary has no
// name until it is complete where the file system allows (O_TMPFILE), so no
// end of the run can leave it behind; a named one is removed at exit and, from
// a signal handler, when a signal ends the run. Rests on the POSIX file and
// signal calls, libpng and the screen's palette (platform/screen.h).
#include "output/png_output.h"

#include <png.h>

#include <csetjmp>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};       // signals that remove the temporary first
constexpr unsigned NameAttempts = 100;                           // names tried for a file without one
constexpr int PackedRowBytes = ScreenWidth / 2;                  // bytes of a row of 4-bit indices
constexpr int PaletteEntries = 16;

// ---- State --------------------------------------------------------------

// The path of the temporary file not yet renamed over the target, for the signal handler,
// which may only read what was prepared before; set while TemporaryPending is 1.
static char PendingTemporary[PATH_MAX];
static volatile sig_atomic_t TemporaryPending = 0;  // 1 while PendingTemporary names a file to remove, 0
static bool RemovalArranged = false;                // the exit hook and the handlers are set, false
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

// Removes the pending temporary file, at exit; nothing once it is renamed or removed.
static void RemovePendingTemporary() {
    if (TemporaryPending) {
        unlink(PendingTemporary);
        TemporaryPending = 0;
    }
}

// A signal that ends the run: the pending temporary is removed and the signal raised again at
// its default action, so the process ends with the status that signal gives. Async-signal-safe.
static void RemoveTemporaryAndEnd(int signalNumber) {
    if (TemporaryPending)
        unlink(PendingTemporary);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Sets the exit hook and the handlers of the ending signals, once; a signal ignored at the
// start (nohup's SIGHUP) stays ignored.
static void ArrangeRemoval() {
    if (RemovalArranged)
        return;
    RemovalArranged = true;
    std::atexit(RemovePendingTemporary);
    for (int signalNumber : EndingSignals) {
        struct sigaction now = {};
        if (sigaction(signalNumber, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction removal = {};
        removal.sa_handler = RemoveTemporaryAndEnd;
        sigemptyset(&removal.sa_mask);
        sigaction(signalNumber, &removal, nullptr);
    }
}

// Holds the ending signals back (block true) or lets them come again, so that the temporary's
// making and its rename are never parted from the flag that tells the handler of it.
static void HoldEndingSignals(bool block, sigset_t* saved) {
    if (block) {
        sigset_t held;
        sigemptyset(&held);
        for (int signalNumber : EndingSignals)
            sigaddset(&held, signalNumber);
        sigprocmask(SIG_BLOCK, &held, saved);
    } else {
        sigprocmask(SIG_SETMASK, saved, nullptr);
    }
}

// Makes the pending temporary file in the directory under a new name: its descriptor, or -1
// with errno set.
static int MakeNamedTemporary(const std::string& directory) {
    std::string pattern = directory + "/" + TemporaryName;
    if (pattern.size() >= sizeof PendingTemporary) {
        errno = ENAMETOOLONG;
        return -1;
    }
    ArrangeRemoval();
    sigset_t saved;
    HoldEndingSignals(true, &saved);
    std::memcpy(PendingTemporary, pattern.c_str(), pattern.size() + 1);
    int descriptor = mkostemp(PendingTemporary, O_CLOEXEC);
    int reason = errno;
    TemporaryPending = descriptor >= 0;
    HoldEndingSignals(false, &saved);
    errno = reason;
    return descriptor;
}

// Makes the temporary file in the directory: a file without a name where the file system
// has them, which nothing can leave behind, not even SIGKILL; else a named one. Its
// descriptor (Unnamed tells which), or -1 with errno set.
static int MakeTemporary(const std::string& directory, bool* unnamed) {
    int descriptor = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    *unnamed = descriptor >= 0;
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return descriptor;
    return MakeNamedTemporary(directory);
}

// Gives the written file without a name its temporary name beside the target, so that it
// can be renamed over it; with the ending signals held, as the handler must know of the
// name as soon as it exists. False with errno set when no link could be made.
static bool NameUnnamedTemporary(int descriptor, const std::string& directory) {
    std::string pattern = directory + "/" + TemporaryName;
    if (pattern.size() >= sizeof PendingTemporary) {
        errno = ENAMETOOLONG;
        return false;
    }
    char source[64];
    std::snprintf(source, sizeof source, "/proc/self/fd/%d", descriptor);
    ArrangeRemoval();
    bool named = false;
    int reason = EEXIST;
    for (unsigned attempt = 0; !named && reason == EEXIST && attempt < NameAttempts; ++attempt) {
        std::memcpy(PendingTemporary, pattern.c_str(), pattern.size() + 1);
        // mktemp's only use here: the name is taken by linkat, which never follows or replaces.
        uint64_t bits = (uint64_t(getpid()) << 20) ^ (uint64_t(attempt) * 0x9E3779B97F4A7C15u) ^ uint64_t(time(nullptr));
        char* letters = PendingTemporary + pattern.size() - 6;
        for (int i = 0; i < 6; ++i, bits /= 36)
            letters[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
        sigset_t saved;
        HoldEndingSignals(true, &saved);
        named = linkat(AT_FDCWD, source, AT_FDCWD, PendingTemporary, AT_SYMLINK_FOLLOW) == 0;
        reason = errno;
        TemporaryPending = named;
        HoldEndingSignals(false, &saved);
    }
    errno = reason;
    return named;
}

// Fills problem with the reason of the last failed call and returns false.
static bool Failed(std::string* problem) {
    *problem = std::strerror(errno);
    return false;
}

// Gives the temporary file the permissions and, where allowed, the owner of the file it replaces.
// Only root may keep another user's file theirs; failing that, the new file is the writer's.
static void TakeOverPermissions(int descriptor, const OutputTarget& target) {
    bool ownerKept = !target.Exists || fchown(descriptor, target.Owner, target.Group) == 0;
    (void)ownerKept;
    fchmod(descriptor, target.Mode);
}

bool PrepareOutputTarget(const char* path, OutputTarget* target, std::string* problem) {
    *target = OutputTarget{path, path, "", false, 0, 0, 0, -1, false};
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
    // The file the picture is written to is made beside it now, so that a directory that
    // cannot take it is refused before anything is drawn.
    target->Descriptor = MakeTemporary(target->Directory, &target->Unnamed);
    if (target->Descriptor < 0)
        return Failed(problem);
    TakeOverPermissions(target->Descriptor, *target);
    return true;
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

bool ReplaceOutputPng(OutputTarget& target, const uint8_t pixels[480][640], std::string* problem) {
    int descriptor = target.Descriptor;
    target.Descriptor = -1;
    FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        int reason = errno;
        close(descriptor);
        RemovePendingTemporary();
        errno = reason;
        return Failed(problem);
    }
    errno = 0;
    bool written = WritePackedIndexedPng(stream, pixels);
    int reason = errno;
    if (written && (fflush(stream) != 0 || fsync(fileno(stream)) != 0)) {
        written = false;
        reason = errno;
    }
    if (written && target.Unnamed && !NameUnnamedTemporary(fileno(stream), target.Directory)) {
        // No name could be given to it (no /proc, say): the picture goes to a named
        // temporary instead, written again.
        fclose(stream);
        target.Unnamed = false;
        target.Descriptor = MakeNamedTemporary(target.Directory);
        if (target.Descriptor < 0)
            return Failed(problem);
        TakeOverPermissions(target.Descriptor, target);
        return ReplaceOutputPng(target, pixels, problem);
    }
    if (fclose(stream) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written) {
        sigset_t saved;
        HoldEndingSignals(true, &saved);
        if (rename(PendingTemporary, target.FilePath.c_str()) == 0) {
            TemporaryPending = 0;
        } else {
            written = false;
            reason = errno;
        }
        HoldEndingSignals(false, &saved);
    }
    if (!written) {
        RemovePendingTemporary();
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
