// The viewer's program entry and command loop: start-up with its messages
// and exit codes, the loop of redraw, key and command (the redraw put off
// while keys wait), the help screen in text mode, and the ending. Rests on
// the data file reader, the screen and command keys of the viewer, the input
// the command line names (and its following), the graphics start-up and
// shutdown, and the platform's console, display and process ending. The
// command line is read here and handed to the input as one request; whether a
// failure of the input ends the process is decided here.
#include "app/app.h"
#include "app/db_view.h"
#include "app/load_progress.h"
#include "app/log_axes.h"
#include "app/screen_save.h"
#include "app/table_axes.h"
#include "app/table_notes.h"
#include "app/title_notes.h"
#include "app/view_keys.h"
#include "input/follow.h"
#include "input/input_source.h"
#include "app/options.h"
#include "graph/graph.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include <utility>

// ---- Constants ----------------------------------------------------------

// The help text: 18 lines, each ending in a line feed; trailing spaces are part of it.
static const char HelpText[] =
    "F1-F6 Toggles the On/Off status of each line of data. \n"
    "\n"
    "F7    Toggles the formatting to use either lines, symbols or both to plot \n"
    "      your data.  This affects printing and displaying.\n"
    "\n"
    "F8    Toggles the status of the Grid.\n"
    "\n"
    "F9    Allows you to display the full scale results of the selected data.      \n"
    "      This may change depending on which data is selected with F1-F6.\n"
    "\n"
    "F10   Allows you to set: Minimum X axis; Minimum Y axis; Maximum X axis;\n"
    "      Maximum Y axis; or to Center the Data.  Once selected, you may enter \n"
    "      the data numerically (only within the range displayed) or use the arrow\n"
    "      keys to change the scale. \n"
    "\n"
    "<ESC> Exit CURVIEW.\n"
    "\n"
    "Hit <ESC> to exit Help.\n";

// ---- State --------------------------------------------------------------

ViewerStateRecord ViewerState = {Line, 0, MaxY, ""};

// ---- Operations ---------------------------------------------------------

void ResetViewerState() {
    ViewerState.Format = Line;
    ViewerState.GridOn = 0;
    ViewerState.Target = MaxY;
    ViewerState.EntryText[0] = '\0';
    for (int16_t s = 0; s < MaxSeries; ++s)
        DataSet.SeriesTable[s].Visible = 1;
    ResetViewCommands();
}

void ShowHelpScreen() {
    ShutdownGraphics();
    WriteText(HelpText);
    // NOTE: the help text stands as it always has; the log keys, and the cursor, zoom and mouse,
    // follow it once they are in use.
    if (LogAxes.Used)
        WriteText(LogKeysHelpText());
    if (ScreenSave.Used)
        WriteText(SaveKeyHelpText());
    if (ViewKeysWereUsed())
        WriteText(ViewKeysHelpText());
    DisplayTakeMouse(false);
    while (ReadKey() != KeyEscape) {
    }
    // The pointer's events while the help was up are not for the plot.
    ClearMouseEvents();
    DisplayTakeMouse(true);
    InitSEGraphics("", 0, 0);
}

// Reads one key for the command loop: a character code, or 256 times the scan code after a 0.
// ESC is tested on the first read only, so a function key is never taken for it.
static int16_t ReadCommandKey() {
    int key = ReadKey();
    if (key == 0)
        key = ScanCodeFactor * ReadKey();
    return static_cast<int16_t>(key);
}

// True for a key whose command may draw over the screen itself (the typed number and
// its erasing): a full redraw put off is drawn first, so that the drawing lands on it.
// NOTE: wider than the command table's conditions; a redraw drawn early draws what one
// by one draws. The help screen needs none: leaving graphics mode and entering it again
// clears the screen and every setting, so a redraw put off before it is never seen.
// A mouse event is read against the plot area as drawn, so the redraw put off comes first too.
static bool KeyDrawsOnTheScreen(int16_t key) {
    return (key >= '0' && key <= '9') || key == '.' || key == '-' || key == KeyBackspace ||
           key == static_cast<int16_t>(KeyMouse);
}

// The viewer's state for the data set loaded, graphics mode and the pointer taken.
static void StartCommandLoop() {
    ResetViewerState();
    // A table whose X goes back and forth is a scatter: it starts with symbols, not a tangle of lines
    // (in a table's own look; with the data file's axes it starts as a data file does).
    if (AxesChoice.TableShown == 1 && RoundAxesShown() && !ShownXOrdered())
        ViewerState.Format = Symbols;
    InitSEGraphics("", 0, 0);
    DisplayTakeMouse(true);
    // NOTE: the window asks a database on the worker and keeps answering; curview-render waits for
    // each view's rows, so that its keys apply to fetched views in order.
    DbView.Asynchronous = DbView.Shown && CommandLine.Program == ViewerProgram ? 1 : 0;
}

// Waits for a key while the views missing are asked for; false when the wait ended without one
// and the screen is to be drawn again (rows fetched, or with --follow new rows taken).
static bool AwaitCommandKey() {
    AskForMissingViews();
    if (!AwaitKeyWhileAsking())
        return false;
    // With --follow the wait for a key also takes new rows; the screen is then drawn again.
    InputResult failure;
    if (CommandLine.Follow && DbView.Shown)
        return AwaitKeyWhilePollingSource();
    if (CommandLine.Follow && !AwaitKeyWhileFollowing(&failure)) {
        EndUnlessLoaded(std::move(failure));
        NoteTableReports();
        return false;
    }
    return true;
}

// Leaves what the command loop took: following, the data set, the database view and graphics mode.
static void EndCommandLoop() {
    DisplayTakeMouse(false);
    if (CommandLine.Follow && !DbView.Shown)
        StopFollowing();
    ReleaseDataSet();
    CloseDbView();
    // A run in the same process (a test, the program fuzzer) starts with linear axes again.
    ResetLogAxes();
    ScreenSave.Used = 0;
    ShutdownGraphics();
}

// Graphics mode, the command loop and the ending, for the data set loaded.
static int RunCommandLoop() {
    StartCommandLoop();
    // A full redraw is put off while a key waits, so that a burst of keys is drawn once,
    // for the state its last key leaves: what the last of the redraws one by one would draw.
    bool redrawDue = true;
    for (;;) {
        bool keyWaiting = DisplayKeyWaiting();
        if (redrawDue && !keyWaiting) {
            RedrawScreen();
            redrawDue = false;
        }
        if (!AwaitCommandKey()) {
            redrawDue = true;
            continue;
        }
        int16_t key = ReadCommandKey();
        if (key == KeyEscape) {
            // Read while keys waited, so the screen was not shown: it is drawn and shown
            // as it stood at this key, as one by one would have shown it.
            if (keyWaiting) {
                if (redrawDue)
                    RedrawScreen();
                DisplayPresent();
            }
            break;
        }
        if (redrawDue && (KeyDrawsOnTheScreen(key) || KeyReadsTheScreen(key))) {
            RedrawScreen();
            redrawDue = false;
        }
        KeyOutcome outcome = HandleCommandKey(key);
        if (outcome == ShowHelp)
            ShowHelpScreen();
        if (outcome != KeepScreen)
            redrawDue = true;
    }
    EndCommandLoop();
    return NormalEndStatus;
}

InputRequest CommandLineInputRequest() {
    InputRequest request{CommandLine.FileName, CommandLine.Format, CommandLine.XColumn, CommandLine.YColumns,
                         CommandLine.Title, CommandLine.XLabel, CommandLine.YLabel, CommandLine.Follow,
                         CommandLine.LastRows, CommandLineProgramName(CommandLine.Program),
                         CommandLine.TimeFormat, CommandLine.Utc, CommandLine.LastMicros, CommandLine.Delimiter};
    request.By = CommandLine.By;
    return request;
}

// NOTE: the usage line follows every status 1 of the input: a column request that cannot be met.
void EndUnlessLoaded(InputResult result) {
    if (result.Status == 0)
        return;
    WriteInputMessage(&result);
    if (result.Status == UsageStatus)
        WriteUsageLine(CommandLine.Program);
    EndProcess(result.Status);
}

int ViewerMain(int argc, char* argv[]) {
    int status = ParseCommandLine(argc, argv, ViewerProgram);
    if (status > 0)
        EndProcess(status);
    if (status == 0)
        return NormalEndStatus;
    return RunViewer();
}

int RunViewer() {
    ClearTextScreen();
    if (!CommandLine.FileName) {
        WriteText("Need data file's name\n CURVIEW [filename.ext]\n");
        EndProcess(UsageStatus);
    }
    const InputRequest request = CommandLineInputRequest();
    AxesChoice.Asked = CommandLine.Axes;
    StartLogAxes(CommandLine.LogAxes);
    ClearTitleNotes();
    if (IsDbSourceName(request.Path)) {
        EndUnlessLoaded(LoadCommandLineSource(request));
    } else {
        EndUnlessLoaded(CommandLine.Follow ? StartFollowing(request) : LoadInputShowingProgress(request));
        NoteTableReports();
    }
    return RunCommandLoop();
}

// A file the loader refuses ends the process.
int ViewDataFile(TextFile* file, const char* name) {
    DisplaySetDocumentName(name);
    LoadDataFile(file);
    return RunCommandLoop();
}
