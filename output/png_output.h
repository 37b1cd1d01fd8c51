// The PNG file curview-render writes: the target path checked before anything
// is drawn, and the picture written beside it in a temporary file, made then
// and renamed over it only when complete, so that a failure leaves it as it
// was and a run ended by a signal leaves no temporary behind.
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
    int Descriptor;         // the temporary file beside FilePath, open for writing, -1
    bool Unnamed;           // the temporary has no name in the directory yet (O_TMPFILE), false
};

// ---- Operations ---------------------------------------------------------

// Checks that path can take the picture: absent in a directory where a file can be made,
// or a writable regular file, or a symbolic link to one. Refuses directories, devices,
// FIFOs, sockets and links to them or to nothing, without opening them. Fills target and
// makes its temporary file, with the permissions the picture gets: without a name where the
// file system allows, so that it goes with the process however that ends; else a named one,
// which the process's exit removes again, and so do SIGINT, SIGTERM and SIGHUP, which then
// end it as they would have (one ignored at the start stays ignored). Or gives the reason in
// problem, makes nothing and returns false.
bool PrepareOutputTarget(const char* path, OutputTarget* target, std::string* problem);
// Writes the pixels (palette indices) to an open stream as the 640x480 indexed-colour PNG that
// WriteIndexedPngStream writes, byte for byte, and flushes it; false when a write or the flush failed.
bool WritePackedIndexedPng(FILE* stream, const uint8_t pixels[480][640]);
// Writes the pixels as the PNG of the target into its temporary file, syncs it to the disk,
// names it beside the target if it has no name and renames it over the target. On failure the temporary is removed, the target is as it
// was, and the reason is in problem.
bool ReplaceOutputPng(OutputTarget& target, const uint8_t pixels[480][640], std::string* problem);
