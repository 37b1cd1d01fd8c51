// The progress of a table that takes a while to read, through the whole
// viewer on the headless screen and curview-render's standard error: the
// reading held step by step by a gate that the progress shown opens, so that
// no test waits on a clock. The title says "reading N %", rising, and goes
// when the rows are in; ESC while reading ends at once with status 0 and no
// plot drawn; a quick load shows nothing; the line on standard error comes
// only on a terminal (a pseudo-terminal here), never in a file.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>
#include "app/app.h"
#include "app/load_progress.h"
#include "app/options.h"
#include "input/table_rows.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/run_in_child.h"
#include "tests/support/scratch_shell.h"
#include "tests/support/screen_toolkit.h"

namespace {

constexpr unsigned ChildAlarmSeconds = 60;  // a child whose reading never ends is ended by the alarm and fails

// The gate the reading waits at after each step, opened one step at a time by the progress shown.
struct StepGate {
    std::mutex Lock;
    std::condition_variable Opened;
    int Steps = 0;  // steps the reading may take without waiting, 0
};
StepGate Gate;

// The reading's side: one step through the gate, waiting for it to open.
void PassGate() {
    std::unique_lock<std::mutex> lock(Gate.Lock);
    Gate.Opened.wait(lock, [] { return Gate.Steps > 0; });
    --Gate.Steps;
}

// The reading's side when the gate never opens: the reading stops at its first step.
void StopAtGate() {
    std::unique_lock<std::mutex> lock(Gate.Lock);
    Gate.Opened.wait(lock, [] { return false; });
}

// The shown side: lets the reading take one step more.
void OpenGateOneStep() {
    std::lock_guard<std::mutex> lock(Gate.Lock);
    ++Gate.Steps;
    Gate.Opened.notify_all();
}

std::vector<std::string> TitlesShown;  // the title each time the progress was shown
int ShownCount = 0;                    // times the progress was shown, 0

// Each showing: the title kept, and one step more for the reading.
void RecordTitleAndStep() {
    TitlesShown.push_back(HeadlessTitleText());
    ++ShownCount;
    OpenGateOneStep();
}

// The window's wait in these tests: no key is read, the wait ends at the reading's next word.
bool WaitForTheReading(int descriptor, int timeoutMs) {
    (void)timeoutMs;
    pollfd ready = {descriptor, POLLIN, 0};
    poll(&ready, 1, -1);
    return false;
}

// A table of rows rows and three columns, no quotes.
std::string TableText(int rows) {
    std::string text = "x,a,b\n";
    for (int r = 0; r < rows; ++r)
        text += std::to_string(r) + "," + std::to_string(r % 17) + "," + std::to_string(r % 5) + "\n";
    return text;
}

// In the child: the reading in four pieces read one after the other on one core, the progress shown at once.
void ReadSlowlyInFourPieces() {
    alarm(ChildAlarmSeconds);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    TablePieces.PieceBytesMin = 1;
    TablePieces.Pieces = 4;
    LoadProgress.OpenAfterMs = 0;
}

// The percentages of the titles that say "reading N %", in order; -1 for a title with another note.
std::vector<int> ReadingPercents(const std::vector<std::string>& titles) {
    std::vector<int> percents;
    for (const std::string& title : titles) {
        const size_t at = title.find("(reading ");
        percents.push_back(at == std::string::npos ? -1 : std::stoi(title.substr(at + 9)));
    }
    return percents;
}

// The lines of the child's output that begin with key, without it.
std::vector<std::string> LinesAfter(const std::string& output, const std::string& key) {
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = output.find(key, at)) != std::string::npos) {
        const size_t end = output.find('\n', at);
        lines.push_back(output.substr(at + key.size(), end - at - key.size()));
        at = end;
    }
    return lines;
}

}  // namespace

TEST(LoadProgress, TheTitleSaysHowMuchIsReadAndTheNoteGoesWhenTheRowsAreIn) {
    const std::string path = WriteScratch("big.csv", TableText(400));
    const ChildOutcome outcome = RunInChild([&] {
        ReadSlowlyInFourPieces();
        LoadProgress.PieceRead = PassGate;
        LoadProgress.Wait = WaitForTheReading;
        LoadProgress.Shown = RecordTitleAndStep;
        std::string program = "curview", file = path;
        char* argv[] = {program.data(), file.data(), nullptr};
        HeadlessSetKeys({KeyF8});
        const int status = ViewerMain(2, argv);
        for (const std::string& title : TitlesShown)
            std::printf("shown:%s\n", title.c_str());
        std::printf("title:%s\nkeys:%d\n", HeadlessTitleText(), HeadlessKeysRead());
        std::fflush(stdout);
        _exit(status);
    });
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Errors;
    const std::vector<std::string> shown = LinesAfter(outcome.Output, "shown:");
    const std::vector<int> percents = ReadingPercents(shown);
    ASSERT_GE(percents.size(), 4u) << outcome.Output;
    // The reading is stopped at each piece until the title has shown it: every step shows.
    EXPECT_EQ(percents.front(), 0) << shown.front();
    int distinct = 1;
    for (size_t k = 0; k < percents.size(); ++k) {
        EXPECT_GE(percents[k], 0) << shown[k];
        EXPECT_LE(percents[k], 99) << shown[k];
        EXPECT_EQ(shown[k].rfind("curview - big.csv (reading ", 0), 0u) << shown[k];
        if (k > 0) {
            EXPECT_GE(percents[k], percents[k - 1]) << "the share read never goes back";
            distinct += percents[k] != percents[k - 1] ? 1 : 0;
        }
    }
    EXPECT_GE(distinct, 4) << "each of the four pieces read raises the share shown";
    // Once the rows are in the note is gone and the command loop reads its keys.
    EXPECT_EQ(LinesAfter(outcome.Output, "title:"), std::vector<std::string>{"curview - big.csv"});
    EXPECT_EQ(LinesAfter(outcome.Output, "keys:"), std::vector<std::string>{"1"});
}

// NOTE: ESC's key read is the last moment the child can tell anything: the process ends inside it.
void CountPixelsAtKeyRead() {
    std::printf("pixels:%ld\n", CountSetPixels());
    std::fflush(stdout);
}

TEST(LoadProgress, EscWhileReadingEndsAtOnceWithStatusZeroAndNoPlot) {
    const std::string path = WriteScratch("held.csv", TableText(400));
    struct Case {
        const char* Why;
        std::vector<int> Keys;
        int Reads;  // keys of the list read before the end
    };
    const Case cases[] = {
        {"ESC alone", {KeyEscape}, 1},
        {"keys before it are passed over", {KeyF8, 'g', KeyEscape}, 3},
    };
    for (const Case& c : cases) {
        const ChildOutcome outcome = RunInChild([&] {
            ReadSlowlyInFourPieces();
            LoadProgress.PieceRead = StopAtGate;
            std::string program = "curview", file = path;
            char* argv[] = {program.data(), file.data(), nullptr};
            HeadlessSetKeys(c.Keys);
            HeadlessSetOnKeyRead(CountPixelsAtKeyRead);
            (void)ViewerMain(2, argv);
            std::printf("returned\n");
            std::fflush(stdout);
            _exit(7);
        });
        EXPECT_EQ(outcome.ExitCode, 0) << c.Why << outcome.Errors;
        EXPECT_FALSE(outcome.Returned) << c.Why;
        EXPECT_EQ(outcome.Output.find("returned"), std::string::npos) << c.Why;
        const std::vector<std::string> pixels = LinesAfter(outcome.Output, "pixels:");
        EXPECT_EQ(pixels, std::vector<std::string>(size_t(c.Reads), "0")) << c.Why << ": nothing is drawn";
    }
}

TEST(LoadProgress, AQuickLoadShowsNothing) {
    struct Case {
        const char* Why;
        const char* Name;
        std::string Text;
    };
    const Case cases[] = {
        {"a small table", "small.csv", TableText(50)},
        {"a native file", "native.dat", "Title\nX\nY\nA,B\n3\n1,2,3\n2,3,4\n3,4,5\n"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteScratch(c.Name, c.Text);
        const ChildOutcome outcome = RunInChild([&] {
            alarm(ChildAlarmSeconds);
            LoadProgress.Shown = RecordTitleAndStep;
            std::string program = "curview", file = path;
            char* argv[] = {program.data(), file.data(), nullptr};
            HeadlessSetKeys({KeyF8});
            const int status = ViewerMain(2, argv);
            std::printf("shown:%d\ntitle:%s\n", ShownCount, HeadlessTitleText());
            std::fflush(stdout);
            _exit(status);
        });
        EXPECT_EQ(outcome.ExitCode, 0) << c.Why << outcome.Errors;
        EXPECT_EQ(LinesAfter(outcome.Output, "shown:"), std::vector<std::string>{"0"}) << c.Why;
        EXPECT_EQ(LinesAfter(outcome.Output, "title:"), std::vector<std::string>{std::string("curview - ") + c.Name})
            << c.Why;
        EXPECT_EQ(outcome.Errors, "") << c.Why;
    }
}

// The bytes a pseudo-terminal's master holds now, without waiting.
std::string DrainTerminal(int master) {
    std::string text;
    char bytes[4096];
    for (;;) {
        pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0)
            break;
        const ssize_t got = read(master, bytes, sizeof bytes);
        if (got <= 0)
            break;
        text.append(bytes, size_t(got));
    }
    return text;
}

TEST(LoadProgress, TheRendererWritesItsProgressLineOnATerminalOnlyAndWipesIt) {
    const std::string path = WriteScratch("wide.csv", TableText(400));
    for (const bool terminal : {true, false}) {
        const ChildOutcome outcome = RunInChild([&] {
            ReadSlowlyInFourPieces();
            // In a file nothing is written, however long the reading: no gate holds it there.
            LoadProgress.PieceRead = terminal ? PassGate : nullptr;
            LoadProgress.Shown = RecordTitleAndStep;
            int master = -1, slave = -1;
            const int kept = dup(STDERR_FILENO);
            if (terminal) {
                if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
                    _exit(125);
                dup2(slave, STDERR_FILENO);
            }
            std::string program = "curview-render", file = path;
            char* argv[] = {program.data(), file.data(), nullptr};
            if (ParseCommandLine(2, argv, RenderProgram) != GoOnStatus)
                _exit(124);
            HeadlessSetKeys({});
            const int status = RunViewer();
            std::fflush(stderr);
            dup2(kept, STDERR_FILENO);
            std::string seen = terminal ? DrainTerminal(master) : "";
            for (char& byte : seen)
                if (byte == '\r')
                    byte = '|';  // the carriage return, shown
            std::printf("terminal:%s\nshown:%d\n", seen.c_str(), ShownCount);
            std::fflush(stdout);
            _exit(status);
        });
        EXPECT_EQ(outcome.ExitCode, 0) << terminal << outcome.Errors;
        // What the file holds is what curview-render writes on a quick load: nothing.
        EXPECT_EQ(outcome.Errors, "") << terminal;
        const std::vector<std::string> seen = LinesAfter(outcome.Output, "terminal:");
        ASSERT_EQ(seen.size(), 1u);
        if (!terminal) {
            EXPECT_EQ(LinesAfter(outcome.Output, "shown:"), std::vector<std::string>{"0"});
            continue;
        }
        const std::string line = "curview-render: " + path + ": reading ";
        EXPECT_EQ(seen[0].rfind("|" + line + "0 %", 0), 0u) << seen[0];
        // Each step is written over the last in place, and the last is wiped with blanks.
        size_t lines = 0;
        for (size_t at = 0; (at = seen[0].find("|" + line, at)) != std::string::npos; ++at)
            ++lines;
        EXPECT_GE(lines, 4u) << seen[0];
        const size_t last = seen[0].rfind("|" + line);
        const size_t width = seen[0].find('|', last + 1) - last - 1;
        EXPECT_EQ(seen[0].substr(last + 1 + width), "|" + std::string(width, ' ') + "|") << seen[0];
        EXPECT_EQ(seen[0].find('\n'), std::string::npos);
    }
}
