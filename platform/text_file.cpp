// Files read in the PC's text mode: every carriage return is dropped, a
// byte 26 ends the file, and a read error ends it with Failed set. Rests on
// the C library's buffered streams (a memory stream for a byte buffer).
#include "platform/text_file.h"
#include <fcntl.h>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// ---- Constants ----------------------------------------------------------

constexpr int CarriageReturn = 13;
constexpr int EndOfFileMark = 26;
constexpr int LineChunkSize = 128;  // bytes a line is read in at a time, its zero included

// ---- Operations ---------------------------------------------------------

// The file is opened without waiting, so a pipe or device named by mistake is refused, not waited on.
bool OpenTextFile(TextFile* file, const char* path) {
    *file = TextFile{nullptr, false, false, path};
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return false;
    }
    int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return false;
    }
    file->Stream = fdopen(descriptor, "r");
    if (!file->Stream) {
        close(descriptor);
        return false;
    }
    return true;
}

bool OpenTextBuffer(TextFile* file, const void* bytes, size_t size) {
    *file = TextFile{nullptr, false, false, ""};
    // A read-only memory stream never writes into the buffer.
    static char emptyBuffer[1];
    void* buffer = size ? const_cast<void*>(bytes) : emptyBuffer;
    file->Stream = fmemopen(buffer, size, "r");
    return file->Stream != nullptr;
}

// Once the end, a byte 26 or a read error has been met, every further read gives -1.
int ReadTextChar(TextFile* file) {
    if (file->Ended || !file->Stream)
        return -1;
    for (;;) {
        int c = getc_unlocked(file->Stream);
        if (c == CarriageReturn)
            continue;
        if (c == EOF || c == EndOfFileMark) {
            if (c == EOF && ferror(file->Stream))
                file->Failed = true;
            file->Ended = true;
            return -1;
        }
        return c;
    }
}

// Reads the next piece of the current line, at most LineChunkSize - 1 bytes, into chunk with
// the stream's own line read, which keeps NUL bytes. Sets count to the bytes of the line read
// and lineFeed when the piece ends with the line's line feed (not counted); false when none was read.
static bool ReadLinePiece(FILE* stream, char* chunk, int* count, bool* lineFeed) {
    // The chunk is filled with line feeds first: the read's own zero, which follows its last
    // byte, then stands before the first line feed it did not write, and is told from NUL bytes.
    std::memset(chunk, '\n', LineChunkSize);
    if (!fgets_unlocked(chunk, LineChunkSize, stream))
        return false;
    const char* found = static_cast<const char*>(std::memchr(chunk, '\n', LineChunkSize));
    if (!found) {
        *count = LineChunkSize - 1;
        *lineFeed = false;
        return true;
    }
    int at = static_cast<int>(found - chunk);
    *lineFeed = at + 1 < LineChunkSize && chunk[at + 1] == '\0';
    *count = *lineFeed ? at : at - 1;
    return true;
}

// Reads the rest of the current line in text mode into buffer, at most size - 1 bytes and a zero;
// returns the number stored, or -1 when the file has no more characters.
// The bytes of the line beyond the buffer are read and dropped, so a long line never becomes two.
int ReadTextLineBytes(TextFile* file, char* buffer, int size) {
    if (file->Ended || !file->Stream || size < 1)
        return -1;
    char chunk[LineChunkSize];
    int length = 0;
    bool any = false;  // a byte other than a carriage return belongs to this line
    for (;;) {
        int count = 0;
        bool lineFeed = false;
        if (!ReadLinePiece(file->Stream, chunk, &count, &lineFeed)) {
            if (ferror(file->Stream))
                file->Failed = true;
            file->Ended = true;
            if (!any)
                return -1;
            break;
        }
        const void* mark = std::memchr(chunk, EndOfFileMark, static_cast<size_t>(count));
        if (mark)
            count = static_cast<int>(static_cast<const char*>(mark) - chunk);
        if (!std::memchr(chunk, CarriageReturn, static_cast<size_t>(count))) {
            int stored = std::min(count, size - 1 - length);
            std::memcpy(buffer + length, chunk, static_cast<size_t>(stored));
            length += stored;
            any = any || count > 0;
        } else {
            for (int i = 0; i < count; ++i) {
                if (chunk[i] == CarriageReturn)
                    continue;
                any = true;
                if (length < size - 1)
                    buffer[length++] = chunk[i];
            }
        }
        if (mark) {
            file->Ended = true;
            if (!any)
                return -1;
            break;
        }
        if (lineFeed)
            break;
    }
    buffer[length] = '\0';
    return length;
}

void CloseTextFile(TextFile* file) {
    if (file->Stream)
        fclose(file->Stream);
    file->Stream = nullptr;
}
