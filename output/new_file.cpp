// The numbered new file: written whole and synced without a name (O_TMPFILE),
// then linked under STEM-N SUFFIX for N from 1, the link refusing a name that
// is taken; where the file system has no files without a name, or /proc is
// not there to link one from, each name is made with O_EXCL and the contents
// written into it, a file that could not be written whole removed again.
// Rests on the POSIX file calls.
#include "output/new_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Constants ----------------------------------------------------------

constexpr mode_t NewFileMode = 0666;  // before the umask, as fopen makes a file

// ---- Operations ---------------------------------------------------------

// The path of the name with number n in the directory.
static std::string NumberedPath(const std::string& directory, const std::string& stem, const std::string& suffix,
                                int n) {
    return directory + "/" + stem + "-" + std::to_string(n) + suffix;
}

// Writes all of bytes to the descriptor and syncs it, again after an interrupted or short write;
// false with errno set.
static bool WriteAllSynced(int descriptor, const std::string& bytes) {
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t done = write(descriptor, at, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        at += done;
        left -= size_t(done);
    }
    return fsync(descriptor) == 0;
}

// Fills problem with "DIRECTORY: reason" for errno and returns false.
static bool Failed(const std::string& directory, std::string* problem) {
    *problem = directory + ": " + std::strerror(errno);
    return false;
}

// The rename or link reaches the disk with the directory.
static void SyncDirectory(const std::string& directory) {
    int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Each name made with O_EXCL in turn until one is free, then written; false with errno set.
static bool WriteExclusive(const std::string& directory, const std::string& stem, const std::string& suffix,
                           const std::string& bytes, std::string* name) {
    for (int n = 1; n <= NumberedNameLimit; ++n) {
        std::string path = NumberedPath(directory, stem, suffix, n);
        int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            return false;
        bool written = WriteAllSynced(descriptor, bytes);
        int reason = errno;
        if (close(descriptor) != 0 && written) {
            written = false;
            reason = errno;
        }
        if (!written) {
            unlink(path.c_str());
            errno = reason;
            return false;
        }
        *name = stem + "-" + std::to_string(n) + suffix;
        return true;
    }
    errno = EEXIST;
    return false;
}

// Links the written file without a name under the first free name; false with errno set, and
// linked false when no link could be made at all (no /proc), so that another way may be tried.
static bool LinkUnderFreeName(int descriptor, const std::string& directory, const std::string& stem,
                              const std::string& suffix, std::string* name, bool* linked) {
    char source[64];
    std::snprintf(source, sizeof source, "/proc/self/fd/%d", descriptor);
    *linked = true;
    for (int n = 1; n <= NumberedNameLimit; ++n) {
        std::string path = NumberedPath(directory, stem, suffix, n);
        if (linkat(AT_FDCWD, source, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *name = stem + "-" + std::to_string(n) + suffix;
            return true;
        }
        if (errno == EEXIST)
            continue;
        *linked = errno != ENOENT || access(source, F_OK) == 0;
        return false;
    }
    errno = EEXIST;
    return false;
}

bool WriteNumberedNewFile(const std::string& directory, const std::string& stem, const std::string& suffix,
                          const std::string& bytes, std::string* name, std::string* problem) {
    mode_t mask = umask(0);
    umask(mask);
    int descriptor = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, NewFileMode & ~mask);
    if (descriptor < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Failed(directory, problem);
        if (!WriteExclusive(directory, stem, suffix, bytes, name))
            return Failed(directory, problem);
        SyncDirectory(directory);
        return true;
    }
    if (!WriteAllSynced(descriptor, bytes)) {
        int reason = errno;
        close(descriptor);
        errno = reason;
        return Failed(directory, problem);
    }
    bool linked = true;
    bool done = LinkUnderFreeName(descriptor, directory, stem, suffix, name, &linked);
    int reason = errno;
    close(descriptor);
    errno = reason;
    if (!done && !linked)
        done = WriteExclusive(directory, stem, suffix, bytes, name);
    if (!done)
        return Failed(directory, problem);
    SyncDirectory(directory);
    return true;
}
