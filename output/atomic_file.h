// A file replaced whole or not at all: the target path checked before anything
// is written, the new contents written beside it in a temporary file made then,
// synced and renamed over it only when complete, so that a failure leaves it
// as it was and a run ended by a signal leaves no temporary behind. Knows
// nothing of what the contents are. Rests on the POSIX file and signal calls.
#pragma once
#include <cstdio>
#include <string>
#include <sys/types.h>

// ---- Records ------------------------------------------------------------

struct ReplacementFile {
    std::string Path;       // the path as given, ""
    std::string FilePath;   // the file replaced: Path, or the regular file a symbolic link names, ""
    std::string Directory;  // directory of FilePath, where the temporary file is made, ""
    bool Exists;            // FilePath names an existing regular file, false
    mode_t Mode;            // permission bits the written file gets, 0
    uid_t Owner;            // owner of the existing file, 0
    gid_t Group;            // group of the existing file, 0
    int Descriptor;         // the temporary file beside FilePath, open for reading and writing, -1
    bool Unnamed;           // the temporary has no name in the directory yet (O_TMPFILE), false
};

// ---- Operations ---------------------------------------------------------

// Checks that path can be replaced: absent in a directory where a file can be made,
// or a writable regular file, or a symbolic link to one. Refuses directories, devices,
// FIFOs, sockets and links to them or to nothing, without opening them. Fills file and
// makes its temporary file, with the permissions the new file gets: without a name where the
// file system allows, so that it goes with the process however that ends; else a named one,
// which the process's exit removes again, and so do SIGINT, SIGTERM and SIGHUP, which then
// end it as they would have (one ignored at the start stays ignored). Or gives the reason in
// problem, makes nothing and returns false.
bool PrepareReplacement(const char* path, ReplacementFile* file, std::string* problem);
// Opens the temporary file of a prepared replacement as a stream for the new contents, with
// errno cleared for the writer; or removes the temporary, gives the reason in problem and
// returns nullptr.
FILE* OpenReplacementStream(ReplacementFile& file, std::string* problem);
// Ends the writing into stream, which it closes: when written (the writer succeeded), syncs
// the temporary to the disk, names it beside the target if it has no name and renames it over
// the target. Otherwise, or on failure, the temporary is removed, the target is as it was, and
// the reason (errno as the writer left it, for a failed writer) is in problem.
bool FinishReplacement(ReplacementFile& file, FILE* stream, bool written, std::string* problem);
