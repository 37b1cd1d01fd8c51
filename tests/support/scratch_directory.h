// A fresh directory of a test's own, removed with what is in it when its
// holder goes; the names a directory holds; and a child's own view of the
// mounts without /proc. Header only. Rests on POSIX (mkdtemp, opendir,
// unshare, mount) and GoogleTest's temporary directory.
#pragma once
#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>

// ---- Records ------------------------------------------------------------

// A fresh directory below the tests' temporary directory, its name starting with prefix, removed with
// what is in it when the holder goes.
struct ScratchDirectory {
    std::string Path;  // the directory, "" when none could be made
    explicit ScratchDirectory(const char* prefix) {
        std::string pattern = ::testing::TempDir() + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            Path = pattern;
    }
    ~ScratchDirectory() {
        if (!Path.empty())
            std::system(("rm -rf '" + Path + "'").c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

// ---- Operations ---------------------------------------------------------

// The names in dir other than . and .., sorted.
inline std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* listing = opendir(dir.c_str())) {
        while (dirent* entry = readdir(listing))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the calling child a mount namespace of its own whose /proc is an empty tmpfs; false when the
// system gives it none (the test is then skipped).
// NOTE: the mounts are made private first, so that the empty /proc never reaches the host.
inline bool HideProcInChild() {
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}
