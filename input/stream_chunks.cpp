// Reading a table from a stream in chunks: read(2) into one buffer that holds
// a chunk and the part line after it, each chunk written to an unlinked spool
// file before it is loaded or appended, and the spool mapped and read whole
// when appending cannot give what a whole read gives. Rests on POSIX
// descriptors and mapping, the table reader, the format decision, the
// compressed and UTF-16 checks, the mapped text, the data set and the long
// table.
#include "input/stream_chunks.h"
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include "app/app.h"
#include "input/compressed_text.h"
#include "input/format_decision.h"
#include "input/input_source.h"
#include "input/mapped_text.h"
#include "input/table_reader.h"
#include "input/text_encoding.h"
#include "longdata/long_table.h"
#include "platform/process.h"

// ---- Records ------------------------------------------------------------

// The stream being read: its buffer, what it has brought and the spool its chunks go to.
struct ChunkReader {
    int Descriptor = -1;       // the stream's descriptor, never closed here, -1
    const char* Path = "";     // the input as given, for a read error's message, ""
    const char* Name = "";     // the name shown and reported by, ""
    char* Bytes = nullptr;     // the text not yet loaded (malloc), one zero byte after the last, null
    size_t Size = 0;           // bytes held, 0
    size_t Capacity = 0;       // bytes Bytes has room for, 0
    size_t Unended = 0;        // bytes read since the last line end (LF or CR), 0
    bool LineBound = false;    // true: StreamByteLimit bytes without a line end fail; false: in all, false
    size_t Total = 0;          // bytes read in all, 0
    bool Ended = false;        // true once the stream has ended, false
    int Spool = -1;            // the unlinked file the chunks are written to, -1 none
    bool SpoolBroken = false;  // true once a write to the spool failed, false

    ChunkReader() = default;
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;
    ~ChunkReader() {
        std::free(Bytes);
        if (Spool >= 0)
            close(Spool);
    }
};

// ---- State --------------------------------------------------------------

StreamChunkSettingsRecord StreamChunkSettings;

// ---- Operations ---------------------------------------------------------

// The failure of a stream that brings StreamByteLimit bytes without a line end.
static InputResult UnendedLineFailure(const char* name) {
    return InputFailure(CannotOpenStatus,
                        std::string("curview: ") + name +
                            ": more than 64 MiB without a line end; not a data file, stopped reading\n",
                        true);
}

// The failure of a native text that brings more than StreamByteLimit bytes, as it always was.
static InputResult EndlessNativeFailure(const char* name) {
    return InputFailure(CannotOpenStatus,
                        std::string("curview: ") + name +
                            ": more than 64 MiB without an end; not a data file, stopped reading\n",
                        true);
}

// Counts the bytes just read at from the last line end among them.
static void NoteLineEnds(ChunkReader* reader, const char* at, size_t count) {
    const char* last = at + count;
    while (last > at && last[-1] != '\n' && last[-1] != '\r')
        --last;
    reader->Unended = last > at ? size_t(at + count - last) : reader->Unended + count;
}

// Reads until the buffer holds want bytes or the stream ends; status 0, or the failure.
static InputResult ReadUntil(ChunkReader* reader, size_t want) {
    while (!reader->Ended && reader->Size < want) {
        if (reader->LineBound ? reader->Unended >= StreamByteLimit : reader->Total >= StreamByteLimit)
            return reader->LineBound ? UnendedLineFailure(reader->Name) : EndlessNativeFailure(reader->Name);
        const size_t room = want + StreamChunkSettings.ReadSize + 1;  // the chunk, one read past it, its zero
        if (reader->Size + StreamChunkSettings.ReadSize + 1 > reader->Capacity) {
            const size_t grown = reader->Capacity * 2 > room ? reader->Capacity * 2 : room;
            char* bytes = static_cast<char*>(std::realloc(reader->Bytes, grown));
            if (!bytes)
                return NoMemoryFailure();
            reader->Bytes = bytes;
            reader->Capacity = grown;
        }
        const ssize_t got = read(reader->Descriptor, reader->Bytes + reader->Size, StreamChunkSettings.ReadSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait = {reader->Descriptor, POLLIN, 0};
            poll(&wait, 1, -1);
            continue;
        }
        // NOTE: a read error is reported as the native loader reports one: as a file that cannot be opened.
        if (got < 0)
            return OpenFailure(reader->Path);
        reader->Ended = got == 0;
        NoteLineEnds(reader, reader->Bytes + reader->Size, size_t(got));
        reader->Size += size_t(got);
        reader->Total += size_t(got);
        reader->Bytes[reader->Size] = '\0';
    }
    return InputResult{};
}

// Reads the rest of the stream onto what the buffer holds; status 0, or the failure.
static InputResult ReadToEnd(ChunkReader* reader) {
    InputResult result;
    while (result.Status == 0 && !reader->Ended)
        result = ReadUntil(reader, reader->Size + StreamChunkSize);
    return result;
}

// Gives the buffer over to text, the caller's.
static void HandOver(ChunkReader* reader, StreamText* text) {
    *text = StreamText{reader->Bytes, reader->Size};
    reader->Bytes = nullptr;
    reader->Size = reader->Capacity = 0;
}

// The bytes of the buffer's whole lines: up to its last line feed, all once the stream has ended.
static size_t WholeLines(const ChunkReader& reader) {
    if (reader.Ended)
        return reader.Size;
    const void* feed = reader.Size ? memrchr(reader.Bytes, '\n', reader.Size) : nullptr;
    return feed ? size_t(static_cast<const char*>(feed) - reader.Bytes) + 1 : 0;
}

// Opens the spool, an unlinked file in TMPDIR or /tmp; -1 when there is none to be had.
static int OpenSpool() {
    const char* folder = std::getenv("TMPDIR");
    int spool = folder && *folder ? open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
    return spool >= 0 ? spool : open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Writes the first count bytes of the buffer to the spool; a spool that fails is given up.
static void Spool(ChunkReader* reader, size_t count) {
    for (size_t done = 0; !reader->SpoolBroken && done < count;) {
        const ssize_t put = write(reader->Spool, reader->Bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        reader->SpoolBroken = put <= 0;
        done += put > 0 ? size_t(put) : 0;
    }
}

// Drops the first count bytes of the buffer, loaded and spooled.
static void DropFront(ChunkReader* reader, size_t count) {
    std::memmove(reader->Bytes, reader->Bytes + count, reader->Size - count);
    reader->Size -= count;
    reader->Bytes[reader->Size] = '\0';
}

// Runs load on the first count bytes of the buffer with a zero byte after them, as a text read whole has.
template <typename Load>
static auto LoadFront(ChunkReader* reader, size_t count, Load load) {
    const char kept = reader->Bytes[count];
    reader->Bytes[count] = '\0';
    auto outcome = load(reader->Bytes, count);
    reader->Bytes[count] = kept;
    return outcome;
}

// The failure of a table that must be read again whole when its spool could not hold it.
static InputResult SpoolFailure(const char* name) {
    return InputFailure(CannotOpenStatus,
                        std::string("curview: ") + name +
                            ": no room to hold the text in a file of TMPDIR or /tmp; stopped reading\n",
                        true);
}

// Reads the table again whole: the rest of the stream to the spool, the spool mapped and loaded as a
// text read whole is.
static InputResult ReloadFromSpool(const InputRequest& request, uint8_t format, ChunkReader* reader) {
    ++StreamChunkSettings.Reloads;
    ReleaseLongTable();
    ClearDataSet();
    Spool(reader, reader->Size);
    reader->Size = 0;
    for (InputResult read; !reader->Ended;) {
        read = ReadUntil(reader, StreamChunkSize);
        if (read.Status != 0)
            return read;
        Spool(reader, reader->Size);
        reader->Size = 0;
    }
    MappedText text;
    if (reader->SpoolBroken || !MapTextFile(reader->Spool, reader->Name, &text))
        return SpoolFailure(reader->Name);
    return LoadInputText(request, text.Bytes ? text.Bytes : "", text.Size, format, reader->Name, false);
}

// Loads the first chunk, whole lines the content decision is settled on, and appends the chunks
// after it as they come; the table is read again whole from the spool when a chunk would change what
// the first decided. The reports and messages are written.
static InputResult LoadChunks(const InputRequest& request, uint8_t format, size_t first, ChunkReader* reader) {
    InputRequest appendable = request;
    appendable.Follow = 1;  // the load tells whether lines after its text start a record
    Spool(reader, first);
    InputResult result = LoadFront(reader, first, [&](const char* text, size_t size) {
        return LoadInputText(appendable, text, size, format, reader->Name, true);
    });
    if (result.Status == NoMemoryForDataStatus) {
        WriteInputMessage(&result);
        return result;
    }
    DropFront(reader, first);
    if (result.Status != 0)
        return ReloadFromSpool(request, format, reader);
    size_t want = StreamChunkSettings.ChunkSize;
    for (;;) {
        const InputResult read = ReadUntil(reader, want);
        if (read.Status != 0) {
            ReleaseLongTable();
            ClearDataSet();
            return read;
        }
        const size_t lines = WholeLines(*reader);
        if (lines == 0 && reader->Ended)
            break;
        // A chunk without a line feed yet waits for one, as far as the line bound lets it.
        want = lines == 0 ? reader->Size + StreamChunkSettings.ChunkSize : StreamChunkSettings.ChunkSize;
        if (lines == 0)
            continue;
        Spool(reader, lines);
        const TableAppendResult added = LoadFront(reader, lines, [&](const char* text, size_t size) {
            return AppendTableLines(text, size, &result);
        });
        if (added == TableOutOfMemory) {
            WriteInputMessage(&result);
            return result;
        }
        DropFront(reader, lines);
        if (added == TableNeedsReload)
            return ReloadFromSpool(request, format, reader);
    }
    WriteInputMessage(&result);
    ReportTablePlan();
    return result;
}

// A table goes on in chunks when it is neither compressed nor UTF-16, its format and plan are told by its
// first chunk alone (the content decision settled on it, no --by) and a spool can be had; everything else
// is read whole into text as before, a native text bounded as it always was.
InputResult LoadStreamInChunks(const InputRequest& request, int descriptor, uint8_t format, StreamText* text,
                               bool* loaded) {
    *loaded = false;
    ChunkReader reader;
    reader.Descriptor = descriptor;
    reader.Path = request.Path;
    reader.Name = InputDisplayName(request.Path);
    InputResult result = ReadUntil(&reader, StreamChunkSettings.ChunkSize);
    if (result.Status != 0 || reader.Ended) {
        HandOver(&reader, text);
        return result;
    }
    const bool plain = CompressionOf(reader.Bytes, reader.Size) == NotCompressed &&
                       EncodingOf(reader.Bytes, reader.Size) == Utf8Text;
    const size_t first = WholeLines(reader);
    InputRequest told = request;
    if (plain && ContentTells(request))
        format = FormatOfContent(reader.Bytes, first, format, &told);
    if (plain && format == NativeFormat) {
        // NOTE: a native text on a stream is read whole and bounded as it always was.
        HandOver(&reader, text);
        return ReadStreamToEnd(descriptor, request.Path, reader.Name, text);
    }
    reader.LineBound = true;
    const bool settled = !ContentTells(request) || ContentDecisionSettled(reader.Bytes, first);
    if (plain && settled && first > 0 && !request.By)
        reader.Spool = OpenSpool();
    if (reader.Spool < 0) {
        result = ReadToEnd(&reader);
        HandOver(&reader, text);
        return result;
    }
    *loaded = true;
    return LoadChunks(told, format, first, &reader);
}
