// A table arriving on a stream (standard input, a pipe, a FIFO, a device),
// read in chunks of whole lines as they come: the first chunk is loaded as a
// table and decides its plan, the chunks after it are appended with that
// plan while the next are read and spooled on threads of their own, so the
// text is never held whole beside its rows. Where a chunk would
// change what the first decided, the table is read again whole from a spool
// file the chunks were written to. Rests on the input's request and result
// (input.h), the table reader's appending (table_reader.h), the format
// decision and the stream reading (stream_input.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include "input/input.h"
#include "input/stream_input.h"

// ---- Constants ----------------------------------------------------------

constexpr size_t StreamChunkSize = size_t(16) << 20;  // bytes of whole lines read before a chunk is loaded
constexpr size_t StreamChunkReadSize = size_t(1) << 20;  // bytes asked of one read

// ---- Records ------------------------------------------------------------

// What tests ask of the chunked reading.
struct StreamChunkSettingsRecord {
    size_t ChunkSize = StreamChunkSize;  // tests: bytes read before a chunk is loaded, StreamChunkSize
    size_t ReadSize = StreamChunkReadSize;  // tests: bytes asked of one read, StreamChunkReadSize
    long Reloads = 0;                    // tests: tables read again whole from the spool, counted, 0
    long FailingRead = 0;                // tests: the read of the stream (1 the first) that fails with EIO, 0 none
};

// ---- State --------------------------------------------------------------

extern StreamChunkSettingsRecord StreamChunkSettings;

// ---- Operations ---------------------------------------------------------

// Reads the stream open on descriptor from its start. A table that goes on past its first chunk is
// loaded chunk by chunk (loaded set, the reports and messages written, the outcome returned); anything
// else is read whole into text and left to the caller (loaded false): a native text, or one the
// format of which is told by its content as native, bounded by StreamByteLimit as it always was,
// other text by its line ends alone. A stream that goes StreamByteLimit bytes without a line end
// fails with one line on standard error and status 2; read errors and memory fail as
// ReadStreamToEnd fails.
InputResult LoadStreamInChunks(const InputRequest& request, int descriptor, uint8_t format, StreamText* text,
                               bool* loaded);
