// Reading a whole input into memory: standard input, a pipe, a FIFO, a device
// or a table file, to its end and never past a bound that no data file
// reaches. A read that fails answers with its status and message. Rests on
// the platform's descriptors and the input's result (input/input.h).
#pragma once
#include <cstddef>
#include "input/input.h"

// ---- Constants ----------------------------------------------------------

// No table or data file the viewer can show comes near this; an endless stream stops here.
constexpr size_t StreamByteLimit = size_t(64) << 20;
// Compressed data undone give at most this much text: data that would give more are taken for a bomb.
constexpr size_t DecompressedByteLimit = size_t(4) << 30;
constexpr long StreamEnded = -1;  // ReadStreamAvailable's answer at the end of its input
constexpr long StreamFailed = -2;  // ReadStreamAvailable's answer when its read fails
constexpr long StreamReadSlice = long(1) << 20;  // bytes ReadStreamAvailable takes at most in one call

// ---- Records ------------------------------------------------------------

struct StreamText {
    char* Bytes;  // what was read, owned (malloc), one zero byte after the last, null
    size_t Size;  // bytes read, 0
};

// ---- Operations ---------------------------------------------------------

// Appends what descriptor gives until its end to text; status 0, or the failure. More than
// StreamByteLimit bytes in all fail with one line on standard error naming the input by name, and
// status 2; a read error fails as a file that cannot be opened ("Unable to open file PATH", status 2);
// running out of memory fails with "Out of memory" and status 3. Nothing is written.
InputResult ReadStreamToEnd(int descriptor, const char* path, const char* name, StreamText* text);
// Appends what descriptor holds now, without waiting, at most about StreamReadSlice bytes
// (a stream that never pauses is read a slice at a time); returns the bytes added, or
// StreamEnded when the input has ended and nothing more will come (what it held until
// then has been added), or StreamFailed with the failure in failure, as above.
long ReadStreamAvailable(int descriptor, const char* path, const char* name, StreamText* text, InputResult* failure);
// Appends what a regular file holds from descriptor's offset to its end to text, in one block of
// the size the file says (grown if it grows meanwhile), of any size memory holds; read errors and
// memory fail as ReadStreamToEnd fails. A followed file is read so again as it grows:
// a file, not a stream.
InputResult ReadRegularFileOn(int descriptor, const char* path, const char* name, StreamText* text);
// Releases the bytes of text.
void ReleaseStreamText(StreamText* text);
// Opens a path that names a stream or a file for reading, waiting for a FIFO's first bytes;
// -1 when it cannot be opened or is a directory. Sets regular when it is a regular file.
int OpenInputPath(const char* path, bool* regular);
