// Reading a whole input into memory: chunks read with read(2) into a growing
// buffer, bounded by StreamByteLimit, a regular file by memory alone.
// Rests on POSIX descriptors and the input's result and its failures.
#include "input/stream_input.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t ReadChunkSize = size_t(64) << 10;  // bytes asked of one read

// ---- Operations ---------------------------------------------------------

// The failure of an input that brings more than any data file holds.
static InputResult EndlessStreamFailure(const char* name) {
    return InputFailure(CannotOpenStatus,
                        std::string("curview: ") + name +
                            ": more than 64 MiB without an end; not a data file, stopped reading\n",
                        true);
}

// Gives text room for capacity bytes; false without memory.
static bool GrowText(StreamText* text, size_t* capacity, size_t wanted) {
    char* bytes = static_cast<char*>(std::realloc(text->Bytes, wanted));
    if (!bytes)
        return false;
    text->Bytes = bytes;
    *capacity = wanted;
    return true;
}

// Makes room for ReadChunkSize more bytes and the zero after them; fails past the bound,
// StreamByteLimit for a stream, none for a regular file (SIZE_MAX), and without memory.
static bool ReserveChunk(const char* name, StreamText* text, size_t* capacity, InputResult* failure,
                         size_t limit = StreamByteLimit) {
    if (text->Size >= limit) {
        *failure = EndlessStreamFailure(name);
        return false;
    }
    size_t needed = text->Size + ReadChunkSize + 1;
    if (needed <= *capacity)
        return true;
    size_t grown = *capacity ? *capacity * 2 : ReadChunkSize + 1;
    if (GrowText(text, capacity, grown < needed ? needed : grown))
        return true;
    *failure = NoMemoryFailure();
    return false;
}

// Reads one chunk into text; the bytes read, 0 at the end, -1 when nothing is there without waiting,
// StreamFailed with the failure set.
static long ReadChunk(int descriptor, const char* path, const char* name, StreamText* text, size_t* capacity,
                      InputResult* failure) {
    if (!ReserveChunk(name, text, capacity, failure))
        return StreamFailed;
    for (;;) {
        ssize_t got = read(descriptor, text->Bytes + text->Size, ReadChunkSize);
        if (got >= 0) {
            text->Size += static_cast<size_t>(got);
            text->Bytes[text->Size] = '\0';
            return static_cast<long>(got);
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        // NOTE: a read error is reported as the native loader reports one: as a file that cannot be opened.
        *failure = OpenFailure(path);
        return StreamFailed;
    }
}

// The capacity a text of this size was given, as ReserveChunk grows it; the text is
// given room again at its first read, so a smaller figure only costs one realloc.
static size_t CapacityOf(const StreamText* text) { return text->Bytes ? text->Size + 1 : 0; }

InputResult ReadStreamToEnd(int descriptor, const char* path, const char* name, StreamText* text) {
    size_t capacity = CapacityOf(text);
    InputResult result;
    for (;;) {
        long got = ReadChunk(descriptor, path, name, text, &capacity, &result);
        if (got == 0 || got == StreamFailed)
            return result;
        if (got < 0) {
            // A descriptor without waiting: wait for more.
            pollfd wait = {descriptor, POLLIN, 0};
            poll(&wait, 1, -1);
        }
    }
}

long ReadStreamAvailable(int descriptor, const char* path, const char* name, StreamText* text, InputResult* failure) {
    size_t capacity = CapacityOf(text);
    long total = 0;
    while (total < StreamReadSlice) {
        pollfd ready = {descriptor, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0 || !(ready.revents & (POLLIN | POLLHUP | POLLERR)))
            return total;
        long got = ReadChunk(descriptor, path, name, text, &capacity, failure);
        if (got == 0)
            return StreamEnded;
        if (got == StreamFailed)
            return StreamFailed;
        if (got < 0)
            return total;
        total += got;
    }
    return total;
}

// Room for what the file's size says is there is made at once, and grown as ReserveChunk grows it when
// the file grows meanwhile.
InputResult ReadRegularFileOn(int descriptor, const char* path, const char* name, StreamText* text) {
    size_t capacity = CapacityOf(text);
    InputResult result;
    struct stat status;
    const off_t offset = lseek(descriptor, 0, SEEK_CUR);
    if (fstat(descriptor, &status) == 0 && offset >= 0 && status.st_size > offset &&
        !GrowText(text, &capacity, text->Size + size_t(status.st_size - offset) + ReadChunkSize + 1))
        return NoMemoryFailure();
    for (;;) {
        if (!ReserveChunk(name, text, &capacity, &result, SIZE_MAX))
            return result;
        ssize_t got = read(descriptor, text->Bytes + text->Size, capacity - 1 - text->Size);
        if (got > 0) {
            text->Size += static_cast<size_t>(got);
            text->Bytes[text->Size] = '\0';
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return OpenFailure(path);
        text->Bytes[text->Size] = '\0';
        return result;
    }
}

void ReleaseStreamText(StreamText* text) {
    std::free(text->Bytes);
    *text = StreamText{nullptr, 0};
}

// Opens a path that names a stream or a file for reading; -1 when it cannot be opened or is a directory.
// It is opened without waiting, so that what it is can be told first. A FIFO opened so reads as
// ended until a writer comes, so its wait is for the first bytes or the writer's end (Ctrl-C ends it).
int OpenInputPath(const char* path, bool* regular) {
    *regular = false;
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        return -1;
    }
    *regular = S_ISREG(status.st_mode);
    if (S_ISFIFO(status.st_mode)) {
        pollfd wait = {descriptor, POLLIN, 0};
        while (poll(&wait, 1, -1) < 0 && errno == EINTR) {
        }
    }
    int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}
