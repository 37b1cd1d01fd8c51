// What the loader's reading must give for any bytes: the lines of the text
// file exactly as a line read through the C library's own stream gives them
// (the way the text file read before it read a block ahead), and each value
// read with one conversion exactly as the number grammar's own scan reads it.
// Shared by the loader fuzzer (fuzz/fuzz_loader.cpp) and the tests
// (tests/platform/, tests/app/). Rests on the text file (platform/text_file.h),
// the number grammar (input/number_grammar.h) and the C library's streams.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include "app/app.h"
#include "input/number_grammar.h"
#include "platform/text_file.h"

// ---- Constants ----------------------------------------------------------

constexpr int StreamLinePieceSize = 128;  // bytes the stream's line read takes at a time, its zero included

// ---- Records ------------------------------------------------------------

// A text file read line by line through the C library's stream alone.
struct StreamLineFile {
    FILE* Stream;  // the open stream, null when closed
    bool Ended;    // a byte 26 or the end was read, false
    bool Failed;   // a read error happened, false
};

// ---- Operations ---------------------------------------------------------

// Reads the next piece of the current line, at most StreamLinePieceSize - 1 bytes, with the
// stream's line read, which keeps NUL bytes: count is set to the bytes of the line read and
// lineFeed when the piece ends with the line's line feed; false when none was read.
inline bool ReadStreamLinePiece(FILE* stream, char* chunk, int* count, bool* lineFeed) {
    // The chunk is filled with line feeds first: the read's own zero, which follows its last
    // byte, then stands before the first line feed it did not write, and is told from NUL bytes.
    std::memset(chunk, '\n', StreamLinePieceSize);
    if (!fgets_unlocked(chunk, StreamLinePieceSize, stream))
        return false;
    const char* found = static_cast<const char*>(std::memchr(chunk, '\n', StreamLinePieceSize));
    if (!found) {
        *count = StreamLinePieceSize - 1;
        *lineFeed = false;
        return true;
    }
    int at = static_cast<int>(found - chunk);
    *lineFeed = at + 1 < StreamLinePieceSize && chunk[at + 1] == '\0';
    *count = *lineFeed ? at : at - 1;
    return true;
}

// ReadTextLineBytes through the stream's line read: the rest of the line in text mode, at most
// size - 1 bytes and a zero; the number stored, or -1 when the file has no more characters.
inline int ReadStreamLineBytes(StreamLineFile* file, char* buffer, int size) {
    if (file->Ended || !file->Stream || size < 1)
        return -1;
    char chunk[StreamLinePieceSize];
    int length = 0;
    bool any = false;  // a byte other than a carriage return belongs to this line
    for (;;) {
        int count = 0;
        bool lineFeed = false;
        if (!ReadStreamLinePiece(file->Stream, chunk, &count, &lineFeed)) {
            if (ferror(file->Stream))
                file->Failed = true;
            file->Ended = true;
            if (!any)
                return -1;
            break;
        }
        const void* mark = std::memchr(chunk, 26, static_cast<size_t>(count));
        if (mark)
            count = static_cast<int>(static_cast<const char*>(mark) - chunk);
        for (int i = 0; i < count; ++i) {
            if (chunk[i] == '\r')
                continue;
            any = true;
            if (length < size - 1)
                buffer[length++] = chunk[i];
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

// The line buffer size of the loader's read number k: three titles, then names, count and points.
inline int LoaderLineSize(int k) { return k < 3 ? TitleSize : DataLineSize; }

// Null when a text file over bytes and the stream's line read over the same bytes give the same
// lines, ends and failures read by read, with the buffer sizes the loader uses and, from
// when sizeStep is not 0, sizes that vary from 1 to 300 by it; otherwise what differs.
inline const char* CompareLineReads(const std::string& bytes, int sizeStep = 0) {
    TextFile* file = new TextFile;
    StreamLineFile reference{nullptr, false, false};
    const char* failure = nullptr;
    static char emptyBuffer[1];
    void* memory = bytes.empty() ? emptyBuffer : const_cast<char*>(bytes.data());
    reference.Stream = fmemopen(memory, bytes.size(), "r");
    if (!OpenTextBuffer(file, bytes.data(), bytes.size()) || !reference.Stream)
        failure = "a buffer cannot be opened";
    static char line[DataLineSize + 1], expected[DataLineSize + 1];
    for (int k = 0; !failure; ++k) {
        const int size = sizeStep == 0 ? LoaderLineSize(k) : 1 + (k * sizeStep) % 300;
        std::memset(line, '#', sizeof line);
        std::memset(expected, '#', sizeof expected);
        const int got = ReadTextLineBytes(file, line, size);
        const int want = ReadStreamLineBytes(&reference, expected, size);
        if (got != want)
            failure = "a line read gives another length";
        else if (std::memcmp(line, expected, size_t(got < 0 ? 0 : got + 1)) != 0)
            failure = "a line read gives other bytes";
        else if (file->Ended != reference.Ended || file->Failed != reference.Failed)
            failure = "a line read ends the file differently";
        if (got < 0)
            break;
    }
    CloseTextFile(file);
    if (reference.Stream)
        std::fclose(reference.Stream);
    delete file;
    return failure;
}

// Null when ReadNumberBefore gives ReadNumber's value (to the bit) and end for the text of length
// bytes from each start: the text itself and every place after a comma; otherwise what differs.
inline const char* CompareNumberReads(const char* text, size_t length) {
    std::string copy(text, length);  // the text ends with its zero at length
    const char* start = copy.c_str();
    const char* end = start + std::strlen(start);
    for (const char* field = start; field; ) {
        const NumberScan fast = ReadNumberBefore(field, end);
        const NumberScan scanned = ReadNumber(field);
        uint32_t fastBits, scannedBits;
        std::memcpy(&fastBits, &fast.Value, sizeof fastBits);
        std::memcpy(&scannedBits, &scanned.Value, sizeof scannedBits);
        if (fastBits != scannedBits)
            return "a value read with one conversion differs from the grammar's";
        if (fast.End != scanned.End)
            return "a value read with one conversion ends elsewhere than the grammar's";
        const char* comma = std::strchr(field, ',');
        field = comma ? comma + 1 : nullptr;
    }
    return nullptr;
}

// CompareNumberReads over every line of bytes, split at line feeds.
inline const char* CompareNumberReadsOfLines(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    size_t begin = 0;
    while (begin <= size) {
        const void* feed = std::memchr(text + begin, '\n', size - begin);
        const size_t end = feed ? size_t(static_cast<const char*>(feed) - text) : size;
        if (const char* failure = CompareNumberReads(text + begin, end - begin))
            return failure;
        begin = end + 1;
    }
    return nullptr;
}
