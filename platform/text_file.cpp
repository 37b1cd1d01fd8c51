// Files read in the PC's text mode: every carriage return is dropped, a
// byte 26 ends the file, and a read error ends it with Failed set. Rests on
// the C library's streams (a memory stream for a byte buffer), read a large
// block at a time into the file's own bytes ahead, which the lines are split from.
#include "platform/text_file.h"
#include <fcntl.h>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// ---- Constants ----------------------------------------------------------

constexpr char CarriageReturn = 13;
constexpr char EndOfFileMark = 26;

// ---- Operations ---------------------------------------------------------

// Starts the record of a file opened by path, nothing read ahead yet.
static void StartTextFile(TextFile* file, FILE* stream, const char* path) {
    file->Stream = stream;
    file->Ended = false;
    file->Failed = false;
    file->Path = path;
    file->AheadNext = 0;
    file->AheadEnd = 0;
    file->StreamDone = false;
    file->AheadPlain = false;
}

// The file is opened without waiting, so a pipe or device named by mistake is refused, not waited on.
bool OpenTextFile(TextFile* file, const char* path) {
    StartTextFile(file, nullptr, path);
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
    return OpenTextDescriptor(file, descriptor, path);
}

bool OpenTextDescriptor(TextFile* file, int descriptor, const char* path) {
    StartTextFile(file, fdopen(descriptor, "r"), path);
    if (!file->Stream) {
        close(descriptor);
        return false;
    }
    return true;
}

bool OpenTextBuffer(TextFile* file, const void* bytes, size_t size) {
    StartTextFile(file, nullptr, "");
    // A read-only memory stream never writes into the buffer.
    static char emptyBuffer[1];
    void* buffer = size ? const_cast<void*>(bytes) : emptyBuffer;
    file->Stream = fmemopen(buffer, size, "r");
    return file->Stream != nullptr;
}

// Reads the next block of the stream ahead; false when the stream has given its last byte.
// A short block is the stream's last: its end or a read error came after it.
static bool ReadAhead(TextFile* file) {
    if (file->StreamDone)
        return false;
    size_t got = fread_unlocked(file->Ahead, 1, TextAheadSize, file->Stream);
    file->StreamDone = got < TextAheadSize;
    file->AheadNext = 0;
    file->AheadEnd = got;
    file->AheadPlain = !std::memchr(file->Ahead, CarriageReturn, got) && !std::memchr(file->Ahead, EndOfFileMark, got);
    return got > 0;
}

// The bytes ahead and the stream are used up: the file ends, failed when the stream's read did.
static void EndTextFile(TextFile* file) {
    if (ferror(file->Stream))
        file->Failed = true;
    file->Ended = true;
}

// Once the end, a byte 26 or a read error has been met, every further read gives -1.
int ReadTextChar(TextFile* file) {
    if (file->Ended || !file->Stream)
        return -1;
    for (;;) {
        if (file->AheadNext == file->AheadEnd && !ReadAhead(file)) {
            EndTextFile(file);
            return -1;
        }
        char c = file->Ahead[file->AheadNext++];
        if (c == CarriageReturn)
            continue;
        if (c == EndOfFileMark) {
            file->Ended = true;
            return -1;
        }
        return static_cast<unsigned char>(c);
    }
}

// Reads the rest of the current line in text mode into buffer, at most size - 1 bytes and a zero;
// returns the number stored, or -1 when the file has no more characters.
// The bytes of the line beyond the buffer are read and dropped, so a long line never becomes two.
// A line is taken from the bytes ahead a piece at a time: up to its line feed or the end of the block.
int ReadTextLineBytes(TextFile* file, char* buffer, int size) {
    if (file->Ended || !file->Stream || size < 1)
        return -1;
    int length = 0;
    bool any = false;  // a byte other than a carriage return belongs to this line
    for (;;) {
        if (file->AheadNext == file->AheadEnd && !ReadAhead(file)) {
            EndTextFile(file);
            if (!any)
                return -1;
            break;
        }
        const char* piece = file->Ahead + file->AheadNext;
        const size_t available = file->AheadEnd - file->AheadNext;
        const char* lineFeed = static_cast<const char*>(std::memchr(piece, '\n', available));
        size_t count = lineFeed ? size_t(lineFeed - piece) : available;
        // In a block without carriage returns and end marks the piece is copied as it is.
        const bool plain = file->AheadPlain;
        const char* mark = plain ? nullptr : static_cast<const char*>(std::memchr(piece, EndOfFileMark, count));
        if (mark)
            count = size_t(mark - piece);
        file->AheadNext += lineFeed && !mark ? count + 1 : count;
        if (plain || !std::memchr(piece, CarriageReturn, count)) {
            const size_t stored = std::min(count, size_t(size - 1 - length));
            std::memcpy(buffer + length, piece, stored);
            length += int(stored);
            any = any || count > 0;
        } else {
            for (size_t i = 0; i < count; ++i) {
                if (piece[i] == CarriageReturn)
                    continue;
                any = true;
                if (length < size - 1)
                    buffer[length++] = piece[i];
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
