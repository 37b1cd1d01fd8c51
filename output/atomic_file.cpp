// The replace-by-rename file: the target checked by its file type without
// being opened, and the new contents written to a temporary file made in the
// same directory beforehand, synced, and renamed over the target. The
// temporary has no name until it is complete where the file system allows
// (O_TMPFILE), so no end of the run can leave it behind; a named one is
// removed at exit and, from a signal handler, when a signal ends the run.
// Rests on the POSIX file and signal calls.
#include "output/atomic_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Constants ----------------------------------------------------------

// NOTE: the name is curview-render's, whatever the contents: its tests and its users look for it.
constexpr const char* TemporaryName = ".curview-render-XXXXXX";  // mkstemp pattern beside the target
constexpr mode_t NewFileMode = 0666;                             // before the umask, as fopen makes a file
constexpr mode_t PermissionBits = 07777;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};       // signals that remove the temporary first
constexpr unsigned NameAttempts = 100;                           // names tried for a file without one
constexpr size_t CopyBlockBytes = 65536;                         // bytes copied at a time into a named temporary

// ---- State --------------------------------------------------------------

// The path of the temporary file not yet renamed over the target, for the signal handler,
// which may only read what was prepared before; set while TemporaryPending is 1.
static char PendingTemporary[PATH_MAX];
static volatile sig_atomic_t TemporaryPending = 0;  // 1 while PendingTemporary names a file to remove, 0
static bool RemovalArranged = false;                // the exit hook and the handlers are set, false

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
// has them, open for reading too, so that its contents can still go to a named one, which nothing can leave behind, not even SIGKILL; else a named one. Its
// descriptor (Unnamed tells which), or -1 with errno set.
static int MakeTemporary(const std::string& directory, bool* unnamed) {
    int descriptor = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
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
static void TakeOverPermissions(int descriptor, const ReplacementFile& target) {
    bool ownerKept = !target.Exists || fchown(descriptor, target.Owner, target.Group) == 0;
    (void)ownerKept;
    fchmod(descriptor, target.Mode);
}

bool PrepareReplacement(const char* path, ReplacementFile* target, std::string* problem) {
    *target = ReplacementFile{path, path, "", false, 0, 0, 0, -1, false};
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
    // The file the contents are written to is made beside it now, so that a directory that
    // cannot take it is refused before anything is made to be written.
    target->Descriptor = MakeTemporary(target->Directory, &target->Unnamed);
    if (target->Descriptor < 0) {
        // A directory that is there but takes no new file is named: the file itself may be writable.
        if (errno == ENOENT || errno == ENOTDIR)
            return Failed(problem);
        *problem = "no temporary file can be made beside it in " + target->Directory + ": " + std::strerror(errno);
        return false;
    }
    TakeOverPermissions(target->Descriptor, *target);
    return true;
}

// Writes all of size bytes to the descriptor, again after an interrupted or short write;
// false with errno set.
static bool WriteAll(int descriptor, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t done = write(descriptor, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= size_t(done);
    }
    return true;
}

// Copies the written contents of the file without a name into a new named temporary beside
// the target, with the target's permissions, synced: its descriptor, or -1 with errno set and
// no temporary left.
static int CopyToNamedTemporary(int unnamed, const ReplacementFile& target) {
    int copy = MakeNamedTemporary(target.Directory);
    if (copy < 0)
        return -1;
    TakeOverPermissions(copy, target);
    static char block[CopyBlockBytes];
    bool copied = true;
    for (off_t at = 0;;) {
        ssize_t got = pread(unnamed, block, sizeof block, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !WriteAll(copy, block, size_t(got))) {
            copied = got == 0;
            break;
        }
        at += got;
    }
    if (copied && fsync(copy) == 0)
        return copy;
    int reason = errno;
    close(copy);
    RemovePendingTemporary();
    errno = reason;
    return -1;
}

// Gives the synced temporary of the stream a name beside the target where it has none and
// closes the stream; false with errno set. A temporary that cannot be named (no /proc, say)
// has its contents copied into a named one instead.
static bool NameAndClose(ReplacementFile& target, FILE* stream) {
    if (!target.Unnamed || NameUnnamedTemporary(fileno(stream), target.Directory))
        return std::fclose(stream) == 0;
    target.Unnamed = false;
    int copy = CopyToNamedTemporary(fileno(stream), target);
    int reason = errno;
    std::fclose(stream);
    if (copy < 0) {
        errno = reason;
        return false;
    }
    return close(copy) == 0;
}

FILE* OpenReplacementStream(ReplacementFile& target, std::string* problem) {
    int descriptor = target.Descriptor;
    target.Descriptor = -1;
    FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        int reason = errno;
        close(descriptor);
        RemovePendingTemporary();
        errno = reason;
        Failed(problem);
        return nullptr;
    }
    errno = 0;
    return stream;
}

bool FinishReplacement(ReplacementFile& target, FILE* stream, bool written, std::string* problem) {
    int reason = errno;
    if (written && (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0)) {
        written = false;
        reason = errno;
    }
    if (written) {
        if (!NameAndClose(target, stream)) {
            written = false;
            reason = errno;
        }
    } else {
        std::fclose(stream);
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
