// Reading a table from a stream in chunks: read(2) into one buffer that holds
// a chunk and the part line after it, the first chunk read and decided here,
// the others by a reading thread of their own while the chunks before them
// are appended, each chunk written to an unlinked spool file by a spooling
// thread, and the spool mapped and read whole when appending cannot give what
// a whole read gives. Rests on POSIX descriptors, polling and mapping, the
// standard threads, the table reader, the format decision, the compressed and
// UTF-16 checks, the mapped text, the data set and the long table.
#include "input/stream_chunks.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include "app/app.h"
#include "input/compressed_text.h"
#include "input/format_decision.h"
#include "input/input_source.h"
#include "input/mapped_text.h"
#include "input/table_reader.h"
#include "input/text_encoding.h"
#include "longdata/long_table.h"
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t ChunksInFlight = 4;  // chunks read and not yet both spooled and appended, at most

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
    int Wake = -1;             // an eventfd that stops a read waiting on the stream, -1 none: reads wait
    bool Stopped = false;      // true once Wake stopped a read, false
    long Reads = 0;            // reads asked of the stream, for StreamChunkSettings.FailingRead, 0

    ChunkReader() = default;
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;
    ~ChunkReader() {
        std::free(Bytes);
        if (Spool >= 0)
            close(Spool);
    }
};

// A chunk of whole lines handed on by the reading thread.
struct StreamChunk {
    char* Bytes = nullptr;  // its lines and a zero byte after them (malloc), null
    size_t Size = 0;        // bytes of its lines, 0
    size_t Capacity = 0;    // bytes Bytes has room for, 0
};

// The chunks of a stream between the thread that reads them, the thread that spools them and the loader
// that appends them, chunk n in slot n % ChunksInFlight. The counts and flags are guarded by Lock.
struct ChunkPipeline {
    ChunkReader* Reader = nullptr;          // the stream, its buffer the reading thread's once started, null
    StreamChunk Slots[ChunksInFlight];      // the chunks in flight
    size_t Read = 0;                        // chunks handed on by the reading thread, 0
    size_t Spooled = 0;                     // chunks written to the spool, 0
    size_t Loaded = 0;                      // chunks the loader is done with, 0
    bool LoaderDone = false;                // true once the loader takes no more chunks: they are only spooled, false
    bool ReadDone = false;                  // true once the reading thread hands on no more, false
    InputResult ReadEnd;                    // how the reading ended: status 0 at the stream's end, or the failure
    bool Stop = false;                      // true when the threads are to end at once, false
    std::mutex Lock;                        // guards the counts and flags
    std::condition_variable Changed;        // told whenever a count or flag changes
    std::thread Reading, Spooling;          // the reading and the spooling thread, none until started

    ChunkPipeline() = default;
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;
    ~ChunkPipeline();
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

// Waits until the stream has something to read (or has ended or failed) or Wake is told; false on Wake.
static bool WaitReadable(const ChunkReader* reader) {
    pollfd waits[2] = {{reader->Descriptor, POLLIN, 0}, {reader->Wake, POLLIN, 0}};
    while (poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
    return (waits[1].revents & POLLIN) == 0;
}

// Reads until the buffer holds want bytes or the stream ends; status 0, or the failure. A read stopped by
// Wake fails as a read error, Stopped set.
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
        if (reader->Wake >= 0 && !WaitReadable(reader)) {
            reader->Stopped = true;
            return OpenFailure(reader->Path);
        }
        ++reader->Reads;
        const bool failing = reader->Reads == StreamChunkSettings.FailingRead;
        const ssize_t got = failing ? -1 : read(reader->Descriptor, reader->Bytes + reader->Size, StreamChunkSettings.ReadSize);
        if (failing)
            errno = EIO;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait = {reader->Descriptor, POLLIN, 0};
            if (reader->Wake < 0)
                poll(&wait, 1, -1);  // with Wake, WaitReadable waits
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

// Writes count bytes to the spool; a spool that fails is given up.
static void SpoolBytes(ChunkReader* reader, const char* bytes, size_t count) {
    for (size_t done = 0; !reader->SpoolBroken && done < count;) {
        const ssize_t put = write(reader->Spool, bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        reader->SpoolBroken = put <= 0;
        done += put > 0 ? size_t(put) : 0;
    }
}

// The failure of a table that must be read again whole when its spool could not hold it.
static InputResult SpoolFailure(const char* name) {
    return InputFailure(CannotOpenStatus,
                        std::string("curview: ") + name +
                            ": no room to hold the text in a file of TMPDIR or /tmp; stopped reading\n",
                        true);
}

// Hands the first lines bytes of the buffer on as chunk into: the buffer becomes the chunk's, a zero
// byte after its lines, and the part line after them goes on in the chunk's old block as the buffer.
// False when the memory cannot be had (nothing handed on).
static bool HandOverLines(ChunkReader* reader, size_t lines, StreamChunk* into) {
    const size_t rest = reader->Size - lines;
    if (into->Capacity < rest + 1 || !into->Bytes) {
        const size_t room = reader->Capacity > rest + 1 ? reader->Capacity : rest + 1;
        char* bytes = static_cast<char*>(std::realloc(into->Bytes, room));
        if (!bytes)
            return false;
        into->Bytes = bytes;
        into->Capacity = room;
    }
    std::memcpy(into->Bytes, reader->Bytes + lines, rest);
    into->Bytes[rest] = '\0';
    std::swap(into->Bytes, reader->Bytes);
    std::swap(into->Capacity, reader->Capacity);
    into->Size = lines;
    into->Bytes[lines] = '\0';
    reader->Size = rest;
    return true;
}

// Ends the reading: no more chunks, and how it ended.
static void EndReading(ChunkPipeline* pipeline, InputResult end) {
    std::lock_guard<std::mutex> hold(pipeline->Lock);
    pipeline->ReadEnd = std::move(end);
    pipeline->ReadDone = true;
    pipeline->Changed.notify_all();
}

// The reading thread: reads chunks of whole lines as the serial reading did (a chunk without a line
// feed yet waits for one, as far as the line bound lets it) and hands each on when its slot is free:
// spooled, and appended or given up by the loader.
static void ReadChunks(ChunkPipeline* pipeline) {
    ChunkReader* reader = pipeline->Reader;
    size_t want = StreamChunkSettings.ChunkSize;
    for (;;) {
        InputResult read = ReadUntil(reader, want);
        if (reader->Stopped)
            return;
        if (read.Status != 0)
            return EndReading(pipeline, std::move(read));
        const size_t lines = WholeLines(*reader);
        if (lines == 0 && reader->Ended)
            return EndReading(pipeline, InputResult{});
        want = lines == 0 ? reader->Size + StreamChunkSettings.ChunkSize : StreamChunkSettings.ChunkSize;
        if (lines == 0)
            continue;
        std::unique_lock<std::mutex> hold(pipeline->Lock);
        pipeline->Changed.wait(hold, [pipeline] {
            const size_t n = pipeline->Read;
            return pipeline->Stop || (n - pipeline->Spooled < ChunksInFlight &&
                                      (pipeline->LoaderDone || n - pipeline->Loaded < ChunksInFlight));
        });
        if (pipeline->Stop)
            return;
        StreamChunk* slot = &pipeline->Slots[pipeline->Read % ChunksInFlight];
        hold.unlock();
        // NOTE: the slot is free, no other thread looks at it until the count below hands it on.
        if (!HandOverLines(reader, lines, slot))
            return EndReading(pipeline, NoMemoryFailure());
        hold.lock();
        ++pipeline->Read;
        pipeline->Changed.notify_all();
    }
}

// The spooling thread: writes every chunk handed on to the spool, in order.
static void SpoolChunks(ChunkPipeline* pipeline) {
    for (size_t n = 0;; ++n) {
        std::unique_lock<std::mutex> hold(pipeline->Lock);
        pipeline->Changed.wait(hold, [pipeline, n] { return pipeline->Stop || pipeline->Read > n || pipeline->ReadDone; });
        if (pipeline->Stop || pipeline->Read <= n)
            return;
        const StreamChunk& chunk = pipeline->Slots[n % ChunksInFlight];
        hold.unlock();
        SpoolBytes(pipeline->Reader, chunk.Bytes, chunk.Size);
        hold.lock();
        pipeline->Spooled = n + 1;
        pipeline->Changed.notify_all();
    }
}

// Stops the threads, as they stand, and waits for them.
ChunkPipeline::~ChunkPipeline() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stop = true;
        Changed.notify_all();
    }
    if (Reader && Reader->Wake >= 0) {
        const uint64_t one = 1;
        while (write(Reader->Wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    if (Reading.joinable())
        Reading.join();
    if (Spooling.joinable())
        Spooling.join();
    for (StreamChunk& chunk : Slots)
        std::free(chunk.Bytes);
    if (Reader && Reader->Wake >= 0) {
        close(Reader->Wake);
        Reader->Wake = -1;
    }
}

// Hands the first lines bytes of the buffer on as chunk 0 and starts the reading and spooling threads
// on the rest; false when the memory, the eventfd or a thread cannot be had.
static bool StartChunkPipeline(ChunkPipeline* pipeline, ChunkReader* reader, size_t first) {
    pipeline->Reader = reader;
    if (!HandOverLines(reader, first, &pipeline->Slots[0]))
        return false;
    pipeline->Read = 1;
    reader->Wake = eventfd(0, EFD_CLOEXEC);
    if (reader->Wake < 0)
        return false;
    try {
        pipeline->Spooling = std::thread(SpoolChunks, pipeline);
        pipeline->Reading = std::thread(ReadChunks, pipeline);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// The chunk numbered n once the reading thread has handed it on; null when the reading has ended before it.
static const StreamChunk* NextChunk(ChunkPipeline* pipeline, size_t n) {
    std::unique_lock<std::mutex> hold(pipeline->Lock);
    pipeline->Changed.wait(hold, [pipeline, n] { return pipeline->Read > n || pipeline->ReadDone; });
    return pipeline->Read > n ? &pipeline->Slots[n % ChunksInFlight] : nullptr;
}

// The loader is done with chunk n: its slot is free once it is spooled.
static void DoneWithChunk(ChunkPipeline* pipeline, size_t n) {
    std::lock_guard<std::mutex> hold(pipeline->Lock);
    pipeline->Loaded = n + 1;
    pipeline->Changed.notify_all();
}

// Reads the table again whole: the rest of the stream to the spool, the spool mapped and loaded as a
// text read whole is.
static InputResult ReloadFromSpool(const InputRequest& request, uint8_t format, ChunkPipeline* pipeline) {
    ++StreamChunkSettings.Reloads;
    ReleaseLongTable();
    ClearDataSet();
    ChunkReader* reader = pipeline->Reader;
    {
        std::unique_lock<std::mutex> hold(pipeline->Lock);
        pipeline->LoaderDone = true;
        pipeline->Changed.notify_all();
        pipeline->Changed.wait(hold, [pipeline] { return pipeline->ReadDone && pipeline->Spooled == pipeline->Read; });
        if (pipeline->ReadEnd.Status != 0)
            return pipeline->ReadEnd;
    }
    pipeline->Reading.join();
    pipeline->Spooling.join();
    MappedText text;
    if (reader->SpoolBroken || !MapTextFile(reader->Spool, reader->Name, &text))
        return SpoolFailure(reader->Name);
    return LoadInputText(request, text.Bytes ? text.Bytes : "", text.Size, format, reader->Name, false);
}

// Loads the first chunk, whole lines the content decision is settled on, and appends the chunks
// after it as the reading thread hands them on, while it reads those after them and the spooling
// thread writes them to the spool; the table is read again whole from the spool when a chunk would
// change what the first decided. The reports and messages are written.
static InputResult LoadChunks(const InputRequest& request, uint8_t format, size_t first, ChunkReader* reader) {
    InputRequest appendable = request;
    appendable.Follow = 1;  // the load tells whether lines after its text start a record
    ChunkPipeline pipeline;
    if (!StartChunkPipeline(&pipeline, reader, first)) {
        InputResult failed = NoMemoryFailure();
        WriteInputMessage(&failed);
        return failed;
    }
    const StreamChunk* chunk = &pipeline.Slots[0];
    InputResult result = LoadInputText(appendable, chunk->Bytes, chunk->Size, format, reader->Name, true);
    if (result.Status == NoMemoryForDataStatus) {
        WriteInputMessage(&result);
        return result;
    }
    DoneWithChunk(&pipeline, 0);
    if (result.Status != 0)
        return ReloadFromSpool(request, format, &pipeline);
    for (size_t n = 1;; ++n) {
        chunk = NextChunk(&pipeline, n);
        if (!chunk)
            break;
        const TableAppendResult added = AppendTableLines(chunk->Bytes, chunk->Size, &result);
        if (added == TableOutOfMemory) {
            WriteInputMessage(&result);
            return result;
        }
        DoneWithChunk(&pipeline, n);
        if (added == TableNeedsReload)
            return ReloadFromSpool(request, format, &pipeline);
    }
    if (pipeline.ReadEnd.Status != 0) {
        ReleaseLongTable();
        ClearDataSet();
        return pipeline.ReadEnd;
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
