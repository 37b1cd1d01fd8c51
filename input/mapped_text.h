// A regular file's text read where it lies: the file mapped into memory, with
// a page of zeros reserved after its last byte (so that the text is ended by a
// zero byte as a text read into memory is), and a guard over its reading: a
// page that vanishes because the file shrank meanwhile reads as zeros and is
// noted, never a bus error, so the load is refused cleanly. Rests on POSIX
// mmap and signals.
#pragma once
#include <cstddef>
#include <functional>

// ---- Records ------------------------------------------------------------

// A file's text mapped, owned: unmapped with the record.
struct MappedText {
    const char* Bytes = nullptr;  // the file's bytes, a zero byte after the last, null
    size_t Size = 0;              // bytes of the file mapped, 0
    size_t Reserved = 0;          // bytes of address space held: the text rounded up to pages, and a page, 0
    MappedText() = default;
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;
    ~MappedText();
};

// What tests ask of a mapping: the file cut short once it is mapped, as another program may cut it.
struct MappedTextSettingsRecord {
    long CutTo = -1;  // tests: bytes the file is truncated to right after it is mapped; -1 none
};

// ---- State --------------------------------------------------------------

extern MappedTextSettingsRecord MappedTextSettings;

// ---- Operations ---------------------------------------------------------

// Maps the regular file open on descriptor (named path) from its start to its present end into text;
// false when it cannot be mapped (the caller reads it instead). An empty file maps to an empty text.
bool MapTextFile(int descriptor, const char* path, MappedText* text);
// Runs read, which may read text anywhere, with the pages of the file that vanish meanwhile read as
// zeros; true when the text read was the file's whole: no page vanished and the file is not shorter
// than the text once read is done. One guarded reading at a time; the threads read runs on are guarded
// as well.
bool ReadMappedText(const MappedText& text, int descriptor, const std::function<void()>& read);
// Unmaps text and empties it.
void ReleaseMappedText(MappedText* text);
