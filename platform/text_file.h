// Files read in the PC's text mode: carriage returns are dropped wherever
// they stand and a byte 26 ends the file.
#pragma once
#include <cstddef>
#include <cstdio>

// ---- Constants ----------------------------------------------------------

constexpr size_t TextAheadSize = 65536;  // bytes read from the stream at a time

// ---- Records ------------------------------------------------------------

struct TextFile {
    FILE* Stream;      // the open file, null when closed
    bool Ended;        // a byte 26 or the end of the file was read, false
    bool Failed;       // a read error happened, false
    const char* Path;  // the name it was opened by, "" for a buffer, null when never opened
    size_t AheadNext = 0;        // bytes of Ahead handed out, 0
    size_t AheadEnd = 0;         // bytes of Ahead read from the stream, 0
    bool StreamDone = false;     // the stream's last byte (before its end or a read error) is in Ahead, false
    bool AheadPlain = false;     // the bytes in Ahead hold no carriage return and no byte 26, false
    char Ahead[TextAheadSize] = {};  // bytes read ahead from the stream, all 0
};

// ---- Operations ---------------------------------------------------------

// Opens path for reading; false when it cannot be opened or is not a regular readable file.
bool OpenTextFile(TextFile* file, const char* path);
// Reads a regular file from descriptor, open for reading without O_NONBLOCK, which the file
// takes over (CloseTextFile closes it); false, with descriptor closed, when it cannot.
bool OpenTextDescriptor(TextFile* file, int descriptor, const char* path);
// Opens an in-memory byte buffer as a text file (tests and the fuzzer).
bool OpenTextBuffer(TextFile* file, const void* bytes, size_t size);
// Next byte of the file in text mode, or -1 at its end.
int ReadTextChar(TextFile* file);
// Reads the rest of the current line in text mode into buffer: at most size - 1 bytes are stored,
// followed by a zero; the line feed is consumed and not stored, and the bytes of the line that do
// not fit are skipped. Returns the number stored, or -1 when the file has no more characters
// (or size leaves no room for the zero).
int ReadTextLineBytes(TextFile* file, char* buffer, int size);
void CloseTextFile(TextFile* file);
