// Following an input with --follow. A stream is read as it brings bytes; a
// regular file is watched with inotify on its directory, read on from where
// it was, and read again from its start when it shrinks, is rewritten or is
// replaced. A native input is loaded again whole; a table has the complete
// lines appended since the last load read and appended to what is shown, and
// is loaded again from its header and newest rows when they cannot be (its
// text restarted or cut, or lines that change its choice of columns). A load
// that would fail keeps the picture that was shown, and loads after the first
// are quiet: the loaders are asked to write nothing. A failure that ends the
// following (a read that fails, memory) is answered to the caller, which ends.
// Rests on the stream reading, the input's loading, the table reader's
// appending, the view range, the display's wait and Linux's inotify.
#include "input/follow.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include "app/app.h"
#include "app/row_number_axis.h"
#include "input/input_source.h"
#include "input/native_text.h"
#include "input/table_reader.h"
#include "input/table_records.h"
#include "platform/display.h"
#include "platform/process.h"

// ---- Constants ----------------------------------------------------------

constexpr uint32_t DirectoryEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_ATTRIB;
constexpr size_t RewriteProbeSize = 64;  // bytes before the read end compared to tell a rewritten file
constexpr int EventBufferSize = 4096;

// ---- State --------------------------------------------------------------

static const FollowRecord NotFollowing = {-1, -1, 0, NativeFormat, 0, 0, 0, nullptr, nullptr, {nullptr, 0}, 0,
                                         {nullptr, 0}, 0, 0, 0, 0, 0, 0, 0,
                                         {nullptr, AutoFormat, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                          nullptr},
                                         {}};  // the record before following and after it
FollowRecord Follow = NotFollowing;
FollowSettingsRecord FollowSettings;

// ---- Operations ---------------------------------------------------------

static uint64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// Counts the line feeds of the text from byte from on into TextLines.
static void CountNewLines(size_t from) {
    if (Follow.Text.Bytes && from < Follow.Text.Size)
        Follow.TextLines += size_t(std::count(Follow.Text.Bytes + from, Follow.Text.Bytes + Follow.Text.Size, '\n'));
}

// The bytes of the text that the next load reads: up to its last line feed while more may come.
static size_t LoadableSize() {
    if (Follow.Ended || Follow.Format == NativeFormat)
        return Follow.Text.Size;
    const char* last = static_cast<const char*>(memrchr(Follow.Text.Bytes ? Follow.Text.Bytes : "", '\n', Follow.Text.Size));
    return last ? size_t(last - Follow.Text.Bytes) + 1 : 0;
}

// Loads native text into the data set when it loads; what the data set held stays when it does not.
static InputResult LoadNativeTextKeepingShown(const char* text, size_t size) {
    DataSetRecord shown = DataSet;
    DataSet.XValues = nullptr;
    for (int16_t s = 0; s < MaxSeries; ++s)
        DataSet.SeriesTable[s].Values = nullptr;
    InputResult result = LoadInputText(Follow.Request, text, size, NativeFormat, Follow.Name, true);
    const DataSetRecord loaded = DataSet;
    DataSet = shown;
    if (result.Status == 0) {
        ReleaseDataSet();
        DataSet = loaded;
    }
    return result;
}

// Loads text into the data set quietly; true when it holds it. A table that fails leaves the data set
// empty; native text that fails leaves what was shown. Running out of memory ends the following.
static bool LoadText(const char* text, size_t size) {
    __atomic_fetch_add(&Follow.TriedBytes, size, __ATOMIC_RELAXED);  // read by tests while following runs
    InputResult result = Follow.Format == NativeFormat
                             ? LoadNativeTextKeepingShown(text, size)
                             : LoadInputText(Follow.Request, text, size, Follow.Format, Follow.Name, true);
    if (result.Status == NoMemoryForDataStatus && Follow.Failure.Status == 0)
        Follow.Failure = result;
    return result.Status == 0;
}

// Notes that the data set now shows the first size bytes of the text; a table's later lines may be appended.
static void KeepShownText(size_t size) {
    ReleaseStreamText(&Follow.Shown);
    Follow.ShownSize = size;
    Follow.ShownInText = 1;
    Follow.Appendable = Follow.Format != NativeFormat ? 1 : 0;
}

// Copies the text the data set shows out of the text before the text is changed other than by
// appending to it; lines can then no longer be appended to what the data set shows.
static void SaveShownText() {
    Follow.Appendable = 0;
    if (!Follow.ShownInText || Follow.Format == NativeFormat) {
        Follow.ShownInText = 0;  // a native text that does not load is never loaded: nothing to fall back on
        return;
    }
    Follow.ShownInText = 0;
    ReleaseStreamText(&Follow.Shown);
    Follow.Shown.Bytes = static_cast<char*>(std::malloc(Follow.ShownSize + 1));
    if (!Follow.Shown.Bytes)
        return;
    std::memcpy(Follow.Shown.Bytes, Follow.Text.Bytes, Follow.ShownSize);
    Follow.Shown.Bytes[Follow.ShownSize] = '\0';
    Follow.Shown.Size = Follow.ShownSize;
}

// Loads the text read so far, keeping the series the user switched off and, unless the view was
// at full scale, the view; true when the data set changed. A text that does not load keeps what was shown.
static bool LoadFollowedText() {
    Follow.LastLoadMs = NowMs();
    uint8_t visible[MaxSeries];
    for (int16_t s = 0; s < MaxSeries; ++s)
        visible[s] = DataSet.SeriesTable[s].Visible;
    ViewRangeRecord before = ViewRange;
    const RowNumberAxisRecord rowsBefore = RowNumberAxis;  // an exact row-number X's view
    bool atFullScale = before.ViewXMin == before.FullXMin && before.ViewXMax == before.FullXMax &&
                       before.ViewYMin == before.FullYMin && before.ViewYMax == before.FullYMax &&
                       RowNumberViewAtFull(rowsBefore);
    size_t size = LoadableSize();
    bool appended = false;
    if (Follow.Appendable && size >= Follow.ShownSize) {
        // Only the lines since the last load are read, unless they change what the table shows.
        if (size == Follow.ShownSize)
            return false;
        const TableAppendResult added =
            AppendTableLines(Follow.Text.Bytes + Follow.ShownSize, size - Follow.ShownSize, &Follow.Failure);
        if (added == TableOutOfMemory)
            return false;
        appended = added == TableAppended;
    }
    bool loaded = appended || (size > 0 && LoadText(Follow.Text.Bytes, size));
    if (Follow.Failure.Status != 0)
        return false;
    if (!loaded) {
        const char* shown = Follow.ShownInText ? Follow.Text.Bytes : Follow.Shown.Bytes;
        const size_t shownSize = Follow.ShownInText ? Follow.ShownSize : Follow.Shown.Size;
        Follow.Appendable = 0;
        if (Follow.Format != NativeFormat && shown && LoadText(shown, shownSize)) {
            ApplyRequestTitles(Follow.Request);
            Follow.Appendable = Follow.ShownInText;
        }
        ViewRange = before;
        KeepRowNumberView(rowsBefore);
        for (int16_t s = 0; s < MaxSeries; ++s)
            DataSet.SeriesTable[s].Visible = visible[s];
        return false;
    }
    KeepShownText(size);
    ApplyRequestTitles(Follow.Request);
    for (int16_t s = 0; s < MaxSeries; ++s)
        DataSet.SeriesTable[s].Visible = visible[s];
    ComputeFullScale();
    if (!atFullScale) {
        ViewRange.ViewXMin = before.ViewXMin;
        ViewRange.ViewXMax = before.ViewXMax;
        ViewRange.ViewYMin = before.ViewYMin;
        ViewRange.ViewYMax = before.ViewYMax;
        KeepRowNumberView(rowsBefore);
    }
    return true;
}

// Cuts the table text to its header line (when it has one) and what stands from keepFrom on, the
// text shown until now saved first; nothing is cut when keepFrom lies within the header or at the end.
static void CutTableTextBefore(size_t keepFrom) {
    StreamText& text = Follow.Text;
    size_t header = Follow.HeaderLine ? FirstRecordLineEnd(text.Bytes, text.Size) : 0;
    if (keepFrom <= header || keepFrom >= text.Size)
        return;
    SaveShownText();
    std::memmove(text.Bytes + header, text.Bytes + keepFrom, text.Size - keepFrom);
    text.Size = header + (text.Size - keepFrom);
    text.Bytes[text.Size] = '\0';
    Follow.TextLines = 0;
    CountNewLines(0);
}

// Cuts a stream's table text of more than half the stream bound to its header line (when it has
// one) and its newest half, so that a stream that never ends keeps flowing; until then every row
// is kept. A regular file is a file of its own size: every row of it is kept.
static void TrimTableToHalfBound() {
    StreamText& text = Follow.Text;
    if (Follow.Regular || text.Size <= StreamByteLimit / 2)
        return;
    size_t keepFrom = text.Size - StreamByteLimit / 4;
    while (keepFrom < text.Size && text.Bytes[keepFrom - 1] != '\n')
        ++keepFrom;
    CutTableTextBefore(keepFrom);
    if (!Follow.CutSaid) {
        Follow.CutSaid = 1;
        std::fflush(stdout);
        std::fprintf(stderr, "curview: %s: the stream keeps only its newest rows, about %zu MiB of them, from here on\n",
                     Follow.Name, StreamByteLimit / 4 >> 20);
    }
}

// With --last N, cuts a table text of more than twice N lines to its header line (when it has one)
// and its newest N lines, so that a strip chart of an input that never ends stays within bounds;
// a stream's text is besides cut as without it. Without it a stream's every row is kept up to half
// the stream bound, a regular file's every row.
static void TrimTableText() {
    StreamText& text = Follow.Text;
    if (Follow.Format == NativeFormat || text.Size == 0)
        return;
    if (Follow.Request.LastRows == 0 || text.Size > StreamByteLimit / 2) {
        TrimTableToHalfBound();
        if (Follow.Request.LastRows == 0)
            return;
    }
    const size_t keptLines = Follow.Request.LastRows;
    if (keptLines > SIZE_MAX / 2 || Follow.TextLines <= 2 * keptLines)
        return;  // a --last of more lines than memory holds cuts nothing
    size_t keepFrom = text.Size;
    for (long kept = 0; keepFrom > 0;) {
        if (text.Bytes[keepFrom - 1] == '\n' && keepFrom != text.Size && size_t(++kept) > keptLines)
            break;
        --keepFrom;
    }
    CutTableTextBefore(keepFrom);
}

// Decides whether a table's first record is its header: it is when that line alone loads no point.
static void FindHeaderLine() {
    if (Follow.Format == NativeFormat)
        return;
    size_t end = FirstRecordLineEnd(Follow.Text.Bytes, Follow.Text.Size);
    Follow.HeaderLine = LoadText(Follow.Text.Bytes, end) ? 0 : 1;
}

// The directory of a path: "." for a bare name.
static std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Watches the directory of the file the path names now, through every symbolic link, beside the
// path's own directory (which sees the link itself replaced); false when the watch cannot be had.
static bool WatchFileNamed() {
    char* named = realpath(Follow.Path, nullptr);
    if (!named)
        return true;  // gone for now: the path's own directory sees it come back
    const std::string directory = DirectoryOf(named);
    std::free(named);
    return inotify_add_watch(Follow.Watch, directory.c_str(), DirectoryEvents) >= 0;
}

// Starts reading the regular file at its start again, from descriptor (the path's file now).
static void RestartFile(int descriptor) {
    SaveShownText();
    if (Follow.Input >= 0 && Follow.Input != descriptor)
        close(Follow.Input);
    Follow.Input = descriptor;
    struct stat status;
    if (fstat(descriptor, &status) == 0) {
        Follow.Device = status.st_dev;
        Follow.Inode = status.st_ino;
    }
    lseek(descriptor, 0, SEEK_SET);
    Follow.FileOffset = 0;
    Follow.Text.Size = 0;
    Follow.TextLines = 0;
    if (Follow.Text.Bytes)
        Follow.Text.Bytes[0] = '\0';
}

// True when the bytes of the file just before its read end are no longer those read there: it was rewritten.
static bool FileRewritten() {
    size_t probe = Follow.FileOffset < off_t(RewriteProbeSize) ? size_t(Follow.FileOffset) : RewriteProbeSize;
    if (probe == 0 || Follow.Text.Size < probe)
        return false;
    char bytes[RewriteProbeSize];
    if (pread(Follow.Input, bytes, probe, Follow.FileOffset - off_t(probe)) != ssize_t(probe))
        return true;
    return std::memcmp(bytes, Follow.Text.Bytes + Follow.Text.Size - probe, probe) != 0;
}

// Reads what a regular file has brought: appended bytes, or all of it again when it shrank,
// was rewritten or replaced, and a native file whole at every change. True when the text changed.
static bool ReadFollowedFile() {
    char events[EventBufferSize];
    while (Follow.Watch >= 0 && read(Follow.Watch, events, sizeof events) > 0) {
    }
    struct stat byName, current;
    if (stat(Follow.Path, &byName) != 0 || !S_ISREG(byName.st_mode))
        return false;  // gone for now: rotated or being replaced; what was shown stays
    if (byName.st_dev != Follow.Device || byName.st_ino != Follow.Inode) {
        bool regular = false;
        int descriptor = OpenInputPath(Follow.Path, &regular);
        if (descriptor < 0)
            return false;
        if (!regular) {
            close(descriptor);
            return false;
        }
        // A link moved to another file (a "latest" link to a new run): its directory is watched too.
        if (Follow.Watch >= 0)
            WatchFileNamed();
        RestartFile(descriptor);
    } else if (fstat(Follow.Input, &current) != 0) {
        return false;
    } else if (current.st_size == Follow.FileOffset && !FileRewritten()) {
        return false;
    } else if (current.st_size < Follow.FileOffset || Follow.Format == NativeFormat || FileRewritten()) {
        RestartFile(Follow.Input);
    }
    size_t before = Follow.Text.Size;
    lseek(Follow.Input, Follow.FileOffset, SEEK_SET);
    InputResult read = ReadRegularFileOn(Follow.Input, Follow.Path, Follow.Name, &Follow.Text);
    if (read.Status != 0) {
        Follow.Failure = read;
        return false;
    }
    Follow.FileOffset += off_t(Follow.Text.Size - before);
    CountNewLines(before);
    TrimTableText();
    return true;
}

// Stops reading a stream that has brought nearly the stream bound since the first load: only a
// native text grows so (a table's is cut), and no native file is so long, so its last picture
// stays, with one line on standard error, rather than the process ending at the bound.
static void StopEndlessStream() {
    std::fflush(stdout);
    std::fprintf(stderr, "curview: %s: 64 MiB without an end; not a data file, stopped reading, the picture shown stays\n",
                 Follow.Name);
    if (Follow.Input != STDIN_FILENO)
        close(Follow.Input);
    Follow.Input = -1;
}

// Reads what a stream has brought; true when the text changed. At its end the stream is closed.
static bool ReadFollowedStream() {
    if (Follow.Input < 0)
        return false;
    if (Follow.LastLoadMs != 0 && Follow.Text.Size > StreamByteLimit - 2 * size_t(StreamReadSlice)) {
        StopEndlessStream();
        return false;
    }
    const size_t before = Follow.Text.Size;
    long got = ReadStreamAvailable(Follow.Input, Follow.Path, Follow.Name, &Follow.Text, &Follow.Failure);
    if (got == StreamFailed)
        return false;
    CountNewLines(before);
    if (got == StreamEnded) {
        if (Follow.Input != STDIN_FILENO)
            close(Follow.Input);
        Follow.Input = -1;
        Follow.Ended = 1;
        TrimTableText();
        return true;
    }
    TrimTableText();
    return got > 0;
}

// Reads the regular file whole and watches its directory.
static void StartFollowingFile(int descriptor) {
    RestartFile(descriptor);
    // The watch comes before the first reading: a line written between the two is then seen as a
    // change, never lost until the next one.
    Follow.Watch = FollowSettings.RefuseNotification ? -1 : inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Follow.Watch >= 0 && (inotify_add_watch(Follow.Watch, DirectoryOf(Follow.Path).c_str(), DirectoryEvents) < 0 ||
                              !WatchFileNamed())) {
        close(Follow.Watch);
        Follow.Watch = -1;
    }
    if (Follow.Watch < 0) {
        // NOTE: said once; the file is then looked at in its own time, as often as a load may come.
        Follow.Polled = 1;
        std::fflush(stdout);
        std::fprintf(stderr, "curview: %s: changes to the file cannot be watched here; looking for them every %d ms\n",
                     Follow.Name, FollowPollInterval);
    }
    InputResult read = ReadRegularFileOn(descriptor, Follow.Path, Follow.Name, &Follow.Text);
    if (read.Status != 0) {
        Follow.Failure = read;
        return;
    }
    Follow.FileOffset = off_t(Follow.Text.Size);
    CountNewLines(0);
}

// True when the lines of a table's text from tried to size, read under its first line, load: text that
// did not load up to tried may have come to form a table only then, and is then read whole again.
static bool ArrivedLinesLoad(size_t tried, size_t size) {
    if (tried == 0)
        return true;
    const size_t first = FirstRecordLineEnd(Follow.Text.Bytes, tried);
    std::string arrived(Follow.Text.Bytes, first);
    arrived.append(Follow.Text.Bytes + tried, size - tried);
    __atomic_fetch_add(&Follow.TriedBytes, arrived.size(), __ATOMIC_RELAXED);
    return LoadText(arrived.data(), arrived.size());
}

// Reads what the stream brings until it would load, or until it ends. A table's text is tried again
// only with whole lines that arrived, and read whole again only when they load under its first line,
// so that a stream that never forms a table costs what arrives, not all it holds, at each arrival.
static void StartFollowingStream(int descriptor) {
    size_t tried = 0;  // bytes of the text that were tried and did not load
    for (;;) {
        ReadFollowedStream();
        if (Follow.Ended || Follow.Failure.Status != 0)
            return;
        const size_t size = LoadableSize();
        if (size > tried) {
            const bool native = Follow.Format == NativeFormat;
            if ((native || ArrivedLinesLoad(tried, size)) && LoadText(Follow.Text.Bytes, size))
                return;
            tried = native ? 0 : size;
        }
        if (Follow.Failure.Status != 0)
            return;
        pollfd wait = {descriptor, POLLIN, 0};
        poll(&wait, 1, -1);
    }
}

// True when a first load found no rows in a file that may still bring them: a file that holds
// nothing yet, or a table's header alone.
static bool WaitsForRows(const InputResult& result) {
    return Follow.Regular && result.Status == BadPointCountStatus &&
           (Follow.Text.Size == 0 || Follow.Format != NativeFormat);
}

// Waits until the followed file changes, or a poll interval has passed where it is not watched.
static void WaitForFileChange() {
    pollfd change = {Follow.Watch, POLLIN, 0};
    if (Follow.Watch >= 0)
        poll(&change, 1, -1);
    else
        poll(nullptr, 0, FollowPollInterval);
}

// Waits for a file without rows, as a stream is waited for: reads it at each change, its format
// told again by what it holds, until a quiet load finds rows or fails otherwise; size is then what
// was loaded.
static InputResult WaitForFirstRows(size_t* size) {
    const InputRequest asked = Follow.Request;
    const uint8_t byName = RequestedFormat(asked);
    InputResult result = InputFailure(BadPointCountStatus, "", false);
    while (WaitsForRows(result)) {
        WaitForFileChange();
        const bool changed = ReadFollowedFile();
        if (Follow.Failure.Status != 0)
            return Follow.Failure;
        if (!changed)
            continue;
        if (ContentTells(asked)) {
            Follow.Request = asked;
            Follow.Format = FormatOfContent(Follow.Text.Bytes, Follow.Text.Size, byName, &Follow.Request);
        }
        FindHeaderLine();
        TrimTableText();
        *size = LoadableSize();
        result = LoadInputText(Follow.Request, Follow.Text.Bytes ? Follow.Text.Bytes : "", *size, Follow.Format,
                               Follow.Name, true);
    }
    return result;
}

// NOTE: the first load speaks as it does without --follow, and its failure is answered to end the program.
InputResult StartFollowing(const InputRequest& request) {
    Follow.Request = request;
    Follow.Path = request.Path;
    Follow.Name = InputDisplayName(Follow.Path);
    Follow.Format = RequestedFormat(request);
    if (Follow.Format == NativeFormat) {
        InputResult refused = RefuseColumnsOfNativeInput(request, Follow.Name);
        if (refused.Status != 0)
            return refused;
    }
    bool standardInput = std::strcmp(Follow.Path, "-") == 0;
    bool regular = false;
    int descriptor = standardInput ? STDIN_FILENO : OpenInputPath(Follow.Path, &regular);
    if (descriptor < 0)
        return OpenFailure(Follow.Path);
    DisplaySetDocumentName(Follow.Name);
    Follow.Regular = regular ? 1 : 0;
    Follow.Input = descriptor;
    if (regular)
        StartFollowingFile(descriptor);
    else
        StartFollowingStream(descriptor);
    if (Follow.Failure.Status != 0)
        return Follow.Failure;
    if (ContentTells(request)) {
        const uint8_t byName = Follow.Format;
        Follow.Format = FormatOfContent(Follow.Text.Bytes, Follow.Text.Size, byName, &Follow.Request);
        if (Follow.Format == NativeFormat && byName != NativeFormat) {
            InputResult refused = RefuseColumnsOfNativeInput(request, Follow.Name);
            if (refused.Status != 0)
                return refused;
        }
    }
    FindHeaderLine();
    if (Follow.Failure.Status != 0)
        return Follow.Failure;
    TrimTableText();
    size_t size = LoadableSize();
    // NOTE: quiet, so that a file still without rows says nothing while it is waited for; a table
    // that loads then speaks as it would have, and a failure is answered with its message.
    InputResult result = LoadInputText(Follow.Request, Follow.Text.Bytes ? Follow.Text.Bytes : "", size,
                                       Follow.Format, Follow.Name, true);
    if (WaitsForRows(result))
        result = WaitForFirstRows(&size);
    if (result.Status != 0)
        return result;
    if (Follow.Format != NativeFormat)
        ReportTablePlan();
    KeepShownText(size);
    ApplyRequestTitles(request);
    Follow.LastLoadMs = NowMs();
    return result;
}

bool AwaitKeyWhileFollowing(InputResult* failure) {
    // Shown once for each wait: a stream that never pauses wakes the wait often, and
    // showing the screen at every wake-up would keep the display too busy to bring keys.
    // NOTE: not while keys wait: the redraw is then put off, and so is showing the screen.
    if (!DisplayKeyWaiting()) {
        std::fflush(stdout);
        DisplayPresent();
    }
    for (;;) {
        int timeout = -1;
        if (Follow.Pending) {
            uint64_t due = Follow.LastLoadMs + FollowLoadInterval;
            uint64_t now = NowMs();
            if (now >= due) {
                Follow.Pending = 0;
                if (LoadFollowedText())
                    return false;
                if (Follow.Failure.Status != 0)
                    break;
                continue;
            }
            timeout = int(due - now);
        }
        int descriptor = Follow.Regular ? Follow.Watch : Follow.Input;
        if (Follow.Regular && Follow.Polled) {
            // Unwatched, the file is looked at once its interval has passed, before any wait.
            const uint64_t now = NowMs();
            if (now >= Follow.LastPollMs + FollowPollInterval) {
                Follow.LastPollMs = now;
                if (ReadFollowedFile())
                    Follow.Pending = 1;
                if (Follow.Failure.Status != 0)
                    break;
                if (Follow.Pending)
                    continue;
            }
            const int untilPoll = int(Follow.LastPollMs + FollowPollInterval - now);
            if (timeout < 0 || timeout > untilPoll)
                timeout = untilPoll;
        }
        if (DisplayWaitForKeyOrInput(descriptor, timeout))
            return true;
        bool changed = Follow.Regular ? ReadFollowedFile() : ReadFollowedStream();
        if (Follow.Failure.Status != 0)
            break;
        if (changed)
            Follow.Pending = 1;
    }
    if (failure)
        *failure = Follow.Failure;
    return false;
}

bool LoadFollowedInputNow(InputResult* failure) {
    bool changed = Follow.Regular ? ReadFollowedFile() : ReadFollowedStream();
    bool loaded = false;
    if (Follow.Failure.Status == 0 && (changed || Follow.Pending)) {
        Follow.Pending = 0;
        loaded = LoadFollowedText();
    }
    if (failure)
        *failure = Follow.Failure;
    return loaded;
}

void StopFollowing() {
    if (Follow.Input > STDIN_FILENO)
        close(Follow.Input);
    if (Follow.Watch >= 0)
        close(Follow.Watch);
    Follow.Input = Follow.Watch = -1;
    ReleaseStreamText(&Follow.Text);
    ReleaseStreamText(&Follow.Shown);
    Follow = NotFollowing;
}
