// The PNG file curview-render writes: the target path checked before anything
// is drawn, and the picture written beside it in a temporary file that is
// renamed over it only when complete, so that a failure leaves it as it was.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

// ---- Records ------------------------------------------------------------

struct OutputTarget {
    std::string Path;       // the path as given, ""
    std::string FilePath;   // the file replaced: Path, or the regular file a symbolic link names, ""
    std::string Directory;  // directory of FilePath, where the temporary file is made, ""
    bool Exists;            // FilePath names an existing regular file, false
    mode_t Mode;            // permission bits the written file gets, 0
    uid_t Owner;            // owner of the existing file, 0
    gid_t Group;            // group of the existing file, 0
};

// ---- Operations ---------------------------------------------------------

// Checks that path can take the picture: absent in a directory where a file can be made,
// or a writable regular file, or a symbolic link to one. Refuses directories, devices,
// FIFOs, sockets and links to them or to nothing, without opening them. Fills target,
// or gives the reason in problem and returns false; creates and leaves nothing.
bool CheckOutputTarget(const char* path, OutputTarget* target, std::string* problem);
// Writes the pixels (palette indices) to an open stream as the 640x480 indexed-colour PNG that
// WriteIndexedPngStream writes, byte for byte, and flushes it; false when a write or the flush failed.
bool WritePackedIndexedPng(FILE* stream, const uint8_t pixels[480][640]);
// Writes the pixels as the PNG of the target: a temporary file beside it, synced to the
// disk, then renamed over it. On failure the temporary is removed, the target is as it
// was, and the reason is in problem.
bool ReplaceOutputPng(const OutputTarget& target, const uint8_t pixels[480][640], std::string* problem);
