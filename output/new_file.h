// A new file under the first free name of a numbered series (STEM-1.png,
// STEM-2.png, ...), made so that it never replaces a file that is there: the
// contents are written to a file without a name in the directory and then
// linked under the name, which fails instead of replacing; where that cannot be
// done, the name is made with O_EXCL and written. Knows nothing of what the
// contents are. Rests on the POSIX file calls.
#pragma once
#include <string>

// ---- Constants ----------------------------------------------------------

constexpr int NumberedNameLimit = 100000;  // numbers tried before the series counts as full

// ---- Operations ---------------------------------------------------------

// Writes bytes, synced, as a new file in directory named stem, '-', the first number from 1 whose
// name is free, and suffix; true with that name (without the directory) in name. Otherwise false,
// with nothing left in the directory and the reason in problem ("DIRECTORY: Permission denied").
bool WriteNumberedNewFile(const std::string& directory, const std::string& stem, const std::string& suffix,
                          const std::string& bytes, std::string* name, std::string* problem);
