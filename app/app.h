// The plot viewer application: the data set read from the file, the store
// whose points are shown, the view range and its full scale, the viewer's
// state, the screen and the keys.
// Rests on the graphics layer (graph/), axes (axes/) and curves (plot/).
#pragma once
#include <cstdint>
#include "app/constants.h"
#include "input/input.h"
#include "platform/keys.h"
#include "platform/text_file.h"

// ---- Constants ----------------------------------------------------------

constexpr int TitleSize = 100;              // bytes of a title, terminating zero included
constexpr int NameSize = 80;                // bytes of a series name, terminating zero included
constexpr int DataLineSize = 4096;          // bytes of the names and data line buffer
constexpr int EntrySize = 11;               // bytes of the typed entry, terminating zero included
constexpr float ExtentDivisor = 10.0f;      // full-scale margin and arrow step: a tenth of the extent

// ---- Records ------------------------------------------------------------

// How the visible series are drawn: symbols only, lines only, or lines and then symbols.
enum PlotFormat : uint8_t { Symbols = 0, Line = 1, Both = 2 };
// The bound of the view range that the typed number and the arrow keys change, or the whole range.
enum ChangeTarget : uint8_t { MaxY = 0, MaxX = 1, MinY = 2, MinX = 3, Center = 4 };
// The store whose points the viewer shows: the data set's own, or a long table beside it.
enum ShownStoreKind : uint8_t { DataSetPoints = 0, LongTablePoints = 1 };
// What one command asks of the loop: a whole redraw, the next key at once, or the help screen.
enum KeyOutcome : uint8_t { Redraw, KeepScreen, ShowHelp };

// One series of the data file: its name, its Y values, its colour and whether it is shown.
struct Series {
    char Name[NameSize];  // series name from the names line, empty
    float* Values;        // Y of each point, PointCount entries, owned, null
    int16_t Colour;       // device colour number, fixed per slot (3, 14, 9, 10, 11, 12)
    uint8_t Visible;      // 1 while drawn and measured by full scale, 1
};

// What the data file holds: the three titles, the series and the X of each point.
struct DataSetRecord {
    char PlotTitle[TitleSize];      // line 1, empty
    char XAxisTitle[TitleSize];     // line 2, empty
    char YAxisTitle[TitleSize];     // line 3, empty
    Series SeriesTable[MaxSeries];  // slot i holds series i
    int16_t SeriesCount;            // series named on line 4, 1 to 6, 0 before loading
    int16_t PointCount;             // points held, 1 to 16000 after loading, 0
    float* XValues;                 // X of each point, PointCount entries, owned, null
};

// The world range the plot window shows, its full scale and the Y extent of each series.
struct ViewRangeRecord {
    float ViewXMin;               // world X at the plot area's left edge, 0
    float ViewXMax;               // world X at its right edge, 0
    float ViewYMin;               // world Y at its bottom edge, 0
    float ViewYMax;               // world Y at its top edge, 0
    float FullXMin;               // smallest X of the data, 0
    float FullXMax;               // largest X plus a tenth of the X extent, 0
    float FullYMin;               // smallest visible Y less a tenth of the Y extent, 0
    float FullYMax;               // largest visible Y plus a tenth of the Y extent, 0
    float SeriesYMin[MaxSeries];  // smallest Y of each series at its last full scale, 0
    float SeriesYMax[MaxSeries];  // largest Y of each series at its last full scale, 0
};

// One row of the BoundTable: the field a target moves and the two that limit it.
struct BoundRow {
    float ViewRangeRecord::*Bound;  // the view bound the target moves
    float ViewRangeRecord::*Lower;  // the field that holds its lower limit
    float ViewRangeRecord::*Upper;  // the field that holds its upper limit
};

// The viewer's settings that the keys change.
struct ViewerStateRecord {
    uint8_t Format;             // a PlotFormat, 1 (Line)
    uint8_t GridOn;             // 1 when the grid is drawn, 0
    uint8_t Target;             // a ChangeTarget, 0 (MaxY)
    char EntryText[EntrySize];  // the number being typed, at most 10 characters, empty
};

// Which store the screen draws its series from. The data set holds a long table's extremes, two
// points a series, while the long table is shown, so that the full scale and F9 read the data set.
struct ShownStoreRecord {
    uint8_t Kind;  // a ShownStoreKind, 0 (DataSetPoints)
};

// ---- State --------------------------------------------------------------

extern DataSetRecord DataSet;          // read once by LoadDataFile, released at the end
extern ViewRangeRecord ViewRange;      // set by ComputeFullScale, moved by the bound operations
extern const BoundRow BoundTable[4];   // row MaxY, MaxX, MinY, MinX: the bound and its two limits
extern ViewerStateRecord ViewerState;  // the start values until a key changes them
extern ShownStoreRecord ShownStore;    // the data set's points until a long table is shown

// ---- Program entry and main loop ----------------------------------------

// The program: start-up, the command loop and the ending; returns the status of a normal end.
int ViewerMain(int argc, char* argv[]);
// The program after its command line has been read (ParseCommandLine, app/options.h).
int RunViewer();
// Runs the viewer on an opened data file titled name; returns the status of a normal end.
int ViewDataFile(TextFile* file, const char* name);
// Leaves graphics mode, writes the help text, waits for ESC and enters graphics mode again.
void ShowHelpScreen();
// Sets the ViewerState and the series flags to their initial values.
void ResetViewerState();
// Releases the arrays of the data set, from the last series down, then the X array; its own points
// (none) are then the store shown.
void ReleaseDataSet();
// Releases the arrays of the data set as ReleaseDataSet does, the store shown left as it is.
void ReleaseDataSetArrays();

// ---- Data file and data set ---------------------------------------------

// Reads file into the DataSet, closes it and computes the full scale; a file it refuses ends the process.
void LoadDataFile(TextFile* file);
// Reads file as LoadDataFile reads it, writing nothing: status 0, or the status and message that
// LoadDataFile ends with, the file closed and the data set released.
InputResult ReadDataFile(TextFile* file);
// The input the command line names, as a request to the input (input/input.h).
InputRequest CommandLineInputRequest();
// Returns when result is loaded; otherwise writes its message unless written, and the usage line
// after a column request that cannot be met (status 1), and ends the process with its status.
void EndUnlessLoaded(InputResult result);
// Writes that the file named path cannot be opened and ends with CannotOpenStatus.
[[noreturn]] void ReportOpenFailure(const char* path);
// Sets the DataSet to its state before any file: no titles, names or arrays, the fixed colours, all visible.
void ClearDataSet();
// Reads one line of file into buffer, at most size - 1 characters of it; null at the end of the file.
char* ReadTextLine(char* buffer, int size, TextFile* file);
// Removes trailing white space from line in place, never its first character; returns the length left.
int16_t TrimTrailingBlanks(char* line);

// ---- Store shown (app/shown_store.cpp) ---------------------------------

// Shows the long table just finished: reserves the room of its reduced drawing, then writes its
// extremes to the data set (ShowLongTableExtremes); false when the memory cannot be had.
bool ShowLongTable();
// Writes the long table's extremes to the data set as its arrays of two points (smallest, largest),
// from the far heap as a file's, and makes the long table the store shown; false when the memory
// cannot be had. The titles and series names of the data set are the caller's.
bool ShowLongTableExtremes();
// Makes the data set's own points the store shown and releases the room of the reduced drawing.
void ShowDataSetPoints();
// True while the store shown is a long table.
bool LongTableHeld();
// True when the X of the store shown never decreases.
bool ShownXOrdered();

// ---- View range and full scale ------------------------------------------

// Sets the full scale and the view from the X of all points and the Y of the visible series.
void ComputeFullScale();
// Writes the smallest and the largest of the first count values; with no value both are 0.
void FindMinMax(const float* values, int16_t count, float* minOut, float* maxOut);
// Moves the target's bound up by step, at most to its upper limit; returns the distance moved.
float RaiseBound(int16_t target, float step);
// Moves the target's bound down by step, at most to its lower limit; returns the distance moved.
float LowerBound(int16_t target, float step);
// Sets the target's bound to value when value lies within its limits, both included; else nothing changes.
void SetBoundFromEntry(int16_t target, float value);

// ---- Screen and keys ----------------------------------------------------

// Draws the plot window and the control panel from the data set, the view range and the viewer state.
void RedrawScreen();
// Carries out one key of the command table, the first row whose key and condition match; a view
// it changed is kept as a step of the view history (app/view_history.h).
KeyOutcome HandleCommandKey(int16_t key);
