// The input loaded on a worker thread: the worker tells its steps through a
// pipe, on which the window's wait for a key wakes as well as on a key, so
// that the title follows the reading and ESC is answered at once. The main
// thread touches nothing the load fills until the worker is joined. Rests on
// the input source, the title's notes, the display, the console's descriptors
// and the C++ threads.
#include "app/load_progress.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include "app/options.h"
#include "app/title_notes.h"
#include "input/input_source.h"
#include "input/read_progress.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/process.h"

// ---- Records ------------------------------------------------------------

// One load under way: its progress, its end and the pipe its steps are told on.
struct LoadWatch {
    ReadProgress Progress;          // how far the reading has come
    std::atomic<bool> Ended{false};  // true once the worker has the result, false
    InputResult Result;             // the load's answer, read once the worker is joined
    int Ends[2] = {-1, -1};         // the pipe: read end, write end; -1 without one
};

// ---- State --------------------------------------------------------------

LoadProgressSettings LoadProgress;

// ---- Operations ---------------------------------------------------------

// Wakes the watching thread: one byte on the pipe (a full pipe has woken it already).
static void TellStep(LoadWatch* watch) {
    const char step = 1;
    ssize_t written = write(watch->Ends[1], &step, 1);
    (void)written;
}

// Called by the reading threads after each step they count.
static void ReadingAdvanced(ReadProgress* progress) {
    if (LoadProgress.PieceRead)
        LoadProgress.PieceRead();
    TellStep(static_cast<LoadWatch*>(progress->Context));
}

// Reads what the pipe holds, so that its next byte wakes the wait again.
static void DrainSteps(const LoadWatch& watch) {
    char steps[64];
    while (read(watch.Ends[0], steps, sizeof steps) > 0) {
    }
}

// The milliseconds of a steady clock.
static int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until the load ends, or until it has begun and OpenAfterMs have passed; true when it ended.
// NOTE: the progress shows only once the input is opened and named: the window's title is set from the
// worker before then, and this thread then leaves the title alone.
static bool AwaitEndOrMoment(LoadWatch* watch) {
    const int64_t due = NowMs() + LoadProgress.OpenAfterMs;
    for (;;) {
        if (watch->Ended)
            return true;
        const int64_t left = due - NowMs();
        if (left <= 0 && watch->Progress.Begun)
            return false;
        pollfd ready = {watch->Ends[0], POLLIN, 0};
        poll(&ready, 1, left > 0 ? int(left) : LoadProgress.TickMs);
        DrainSteps(*watch);
    }
}

std::string ReadingNoteText(const ReadProgress& progress) {
    const uint64_t total = progress.Total;
    const uint64_t done = progress.Done;
    uint64_t percent = total > 0 ? (done >= total ? 100 : done * 100 / total) : 0;
    if (percent > 99)
        percent = 99;
    return "reading " + std::to_string(percent) + " %";
}

// Ends the process at once, the load still running, as ESC ends it: status 0.
// NOTE: no exit handlers run: the worker is still filling the data set that they would release.
[[noreturn]] static void EndWhileReading() {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(NormalEndStatus);
}

// Tells a test that the progress was shown.
static void TellShown() {
    if (LoadProgress.Shown)
        LoadProgress.Shown();
}

// The window is open with the progress in its title until the load ends; ESC (the window closed
// reads as ESC) ends the process, every other key is passed over.
static void ShowProgressInWindow(LoadWatch* watch) {
    DisplayOpen();
    SetLastingNote("reading", ReadingNoteText(watch->Progress));
    DisplayPresent();
    TellShown();
    bool (*wait)(int, int) = LoadProgress.Wait ? LoadProgress.Wait : DisplayWaitForKeyOrInput;
    while (!watch->Ended) {
        if (wait(watch->Ends[0], LoadProgress.TickMs)) {
            const int key = DisplayReadKey();
            if (key == KeyEscape)
                EndWhileReading();
            if (key == 0)
                (void)DisplayReadKey();  // the scan code of a function or cursor key
        }
        DrainSteps(*watch);
        SetLastingNote("reading", ReadingNoteText(watch->Progress));
        TellShown();
    }
    SetLastingNote("reading", "");
}

// The progress line on standard error while the load runs, written over in place; wiped at the end.
static void ShowProgressOnTerminal(LoadWatch* watch, const char* name) {
    const std::string lead = std::string(CommandLineProgramName(CommandLine.Program)) + ": " + name + ": ";
    std::string shown;
    while (!watch->Ended) {
        const std::string line = lead + ReadingNoteText(watch->Progress);
        if (line != shown) {
            std::fprintf(stderr, "\r%s", line.c_str());
            std::fflush(stderr);
            shown = line;
        }
        TellShown();
        pollfd ready = {watch->Ends[0], POLLIN, 0};
        poll(&ready, 1, LoadProgress.TickMs);
        DrainSteps(*watch);
    }
    std::fprintf(stderr, "\r%*s\r", int(shown.size()), "");
    std::fflush(stderr);
}

// Waits for the load's end without showing anything.
static void AwaitEnd(LoadWatch* watch) {
    while (!watch->Ended) {
        pollfd ready = {watch->Ends[0], POLLIN, 0};
        poll(&ready, 1, LoadProgress.TickMs);
        DrainSteps(*watch);
    }
}

InputResult LoadInputShowingProgress(const InputRequest& request) {
    LoadWatch watch;
    if (pipe2(watch.Ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return LoadInput(request);
    watch.Progress.Advanced = ReadingAdvanced;
    watch.Progress.Context = &watch;
    InputRequest asked = request;
    asked.Progress = &watch.Progress;
    std::thread worker;
    try {
        worker = std::thread([&watch, &asked] {
            watch.Result = LoadInput(asked);
            watch.Ended = true;
            TellStep(&watch);
        });
    } catch (const std::system_error&) {
        close(watch.Ends[0]);
        close(watch.Ends[1]);
        return LoadInput(request);
    }
    if (!AwaitEndOrMoment(&watch)) {
        if (CommandLine.Program == ViewerProgram && DisplayDetect())
            ShowProgressInWindow(&watch);
        else if (isatty(STDERR_FILENO))
            ShowProgressOnTerminal(&watch, InputDisplayName(request.Path));
        else
            AwaitEnd(&watch);
    }
    worker.join();
    close(watch.Ends[0]);
    close(watch.Ends[1]);
    return std::move(watch.Result);
}
