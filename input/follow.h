// Following an input with --follow: what it has brought so far is shown, and
// rows appended to a file or arriving on a stream are added while keys are
// read. A failure that ends the following is answered, never ended: the
// caller ends the program. Rests on the stream reading, the input's loading
// (native loader and table reader), the input's request and result, the view
// range and the display's wait for a key or input.
#pragma once
#include <sys/types.h>
#include <cstdint>
#include "input/input.h"
#include "input/stream_input.h"

// ---- Constants ----------------------------------------------------------

constexpr int FollowLoadInterval = 100;  // ms at least between two loads, so at most ten redraws a second
constexpr int FollowPollInterval = 100;  // ms between two looks at a file whose changes cannot be watched

// ---- Records ------------------------------------------------------------

struct FollowRecord {
    int Input;             // descriptor of the followed input, -1 once a stream has ended
    int Watch;             // inotify descriptor on a regular file's directory, -1
    uint8_t Regular;       // 1 for a regular file: read again from its start when truncated or replaced, 0
    uint8_t Format;        // the InputFormat it is read in, never auto, NativeFormat
    uint8_t HeaderLine;    // 1 when a table's first record is its header, kept when rows are cut, 0
    uint8_t Pending;       // 1 when input has been read that the data set does not show yet, 0
    uint8_t Ended;         // 1 once a stream has ended: its last line counts without its line feed, 0
    const char* Path;      // the input's name as given, null
    const char* Name;      // the name it is shown and reported by, null
    StreamText Text;       // what has been read: a native file whole, a table its header and newest rows
    size_t TextLines;      // line feeds in Text, 0
    StreamText Shown;      // the text the data set was last loaded from, to fall back on, once Text no longer begins with it
    size_t ShownSize;      // bytes of Text the data set was last loaded from while ShownInText, 0
    uint8_t ShownInText;   // 1 while the data set's text is Text's first ShownSize bytes, not copied to Shown, 0
    uint8_t Appendable;    // 1 while a table's lines after ShownSize may be appended to what the data set holds, 0
    off_t FileOffset;      // bytes of the regular file read so far, 0
    dev_t Device;          // the regular file read now: its device, 0
    ino_t Inode;           // and its inode, 0
    uint64_t LastLoadMs;   // monotonic time of the last load, in ms, 0
    InputRequest Request;  // what the program asked of the input, all null
    InputResult Failure;   // a failure that ends the following (a read that fails, memory), status 0
    uint8_t Polled = 0;    // 1 when a regular file is looked at every FollowPollInterval, unwatched, 0
    uint64_t LastPollMs = 0;  // monotonic time an unwatched file was last looked at, in ms, 0
    uint8_t CutSaid = 0;   // 1 once the cut of a stream's text to its newest part was said, 0
    size_t TriedBytes = 0; // bytes of text given to a load so far, as a measure of the reading's work, 0
};

// What tests ask of following: a file system's change notification refused, as where no
// instance is left or the file system has no events.
struct FollowSettingsRecord {
    uint8_t RefuseNotification = 0;  // 1: no inotify instance is had, 0
};

// ---- State --------------------------------------------------------------

extern FollowSettingsRecord FollowSettings;

extern FollowRecord Follow;

// ---- Operations ---------------------------------------------------------

// Opens the input the request names and loads what it holds, waiting for a stream's first rows;
// status 0, or the failure of that first load, which the caller ends with as without --follow
// (a table's message written, any other not).
InputResult StartFollowing(const InputRequest& request);
// Waits for a key while reading the followed input; new rows are loaded at most every
// FollowLoadInterval. True when a key is ready; false when the data set changed and the
// screen is to be drawn again, or when a failure ends the following (in failure, when given:
// a read that fails or memory; nothing written, the caller ends with it).
bool AwaitKeyWhileFollowing(InputResult* failure);
// Reads what the followed input has brought and loads it at once, as the wait for a key does at most
// every FollowLoadInterval; true when the data set changed. A failure that ends the following is
// put in failure when given.
bool LoadFollowedInputNow(InputResult* failure = nullptr);
// Closes the followed input, releases its texts and empties the record.
void StopFollowing();
