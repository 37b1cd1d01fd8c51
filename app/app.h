// The plot viewer application: the data set read from the file, the view
// range and its full scale, the viewer's state, the screen and the keys.
// Rests on the graphics layer (graph/), axes (axes/) and curves (plot/).
#pragma once
#include <cstdint>
#include "platform/keys.h"
#include "platform/text_file.h"

// ---- Constants ----------------------------------------------------------

constexpr int16_t MaxSeries = 6;            // series slots
constexpr int16_t MaxPoints = 16000;        // points a file may hold
constexpr int TitleSize = 100;              // bytes of a title, terminating zero included
constexpr int NameSize = 80;                // bytes of a series name, terminating zero included
constexpr int DataLineSize = 4096;          // bytes of the names and data line buffer
constexpr int EntrySize = 11;               // bytes of the typed entry, terminating zero included
constexpr float ExtentDivisor = 10.0f;      // full-scale margin and arrow step: a tenth of the extent

// ---- Records ------------------------------------------------------------

enum PlotFormat : uint8_t { Symbols = 0, Line = 1, Both = 2 };
enum ChangeTarget : uint8_t { MaxY = 0, MaxX = 1, MinY = 2, MinX = 3, Center = 4 };
enum KeyOutcome : uint8_t { Redraw, KeepScreen, ShowHelp };

struct Series {
    char Name[NameSize];  // series name from the names line, empty
    float* Values;        // Y of each point, PointCount entries, owned, null
    int16_t Colour;       // device colour number, fixed per slot (3, 14, 9, 10, 11, 12)
    uint8_t Visible;      // 1 while drawn and measured by full scale, 1
};

struct DataSetRecord {
    char PlotTitle[TitleSize];      // line 1, empty
    char XAxisTitle[TitleSize];     // line 2, empty
    char YAxisTitle[TitleSize];     // line 3, empty
    Series SeriesTable[MaxSeries];  // slot i holds series i
    int16_t SeriesCount;            // series named on line 4, 1 to 6, 0 before loading
    int16_t PointCount;             // points held, 1 to 16000 after loading, 0
    float* XValues;                 // X of each point, PointCount entries, owned, null
};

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
    float ViewRangeRecord::*Bound;
    float ViewRangeRecord::*Lower;
    float ViewRangeRecord::*Upper;
};

struct ViewerStateRecord {
    uint8_t Format;             // a PlotFormat, 1 (Line)
    uint8_t GridOn;             // 1 when the grid is drawn, 0
    uint8_t Target;             // a ChangeTarget, 0 (MaxY)
    char EntryText[EntrySize];  // the number being typed, at most 10 characters, empty
};

// ---- State --------------------------------------------------------------

extern DataSetRecord DataSet;
extern ViewRangeRecord ViewRange;
extern const BoundRow BoundTable[4];
extern ViewerStateRecord ViewerState;

// ---- Program entry and main loop ----------------------------------------

// The program: start-up, the command loop and the ending; returns the status of a normal end.
int ViewerMain(int argc, char* argv[]);
// The program after its command line has been read (ParseCommandLine, app/options.h).
int RunViewer();
// Runs the viewer on an opened data file: load, graphics mode, the command loop and the ending;
// name titles the window. Returns the status of a normal end; a file the loader refuses ends the process.
int ViewDataFile(TextFile* file, const char* name);
void ShowHelpScreen();
// Sets the ViewerState and the series flags to their initial values.
void ResetViewerState();
// Releases the arrays of the data set, from the last series down, then the X array.
void ReleaseDataSet();

// ---- Data file and data set ---------------------------------------------

void LoadDataFile(TextFile* file);
// Sets the DataSet to its state before any file: no titles, names or arrays, the fixed colours, all visible.
void ClearDataSet();
char* ReadTextLine(char* buffer, int size, TextFile* file);
int16_t TrimTrailingBlanks(char* line);

// ---- View range and full scale ------------------------------------------

void ComputeFullScale();
void FindMinMax(const float* values, int16_t count, float* minOut, float* maxOut);
float RaiseBound(int16_t target, float step);
float LowerBound(int16_t target, float step);
void SetBoundFromEntry(int16_t target, float value);

// ---- Screen and keys ----------------------------------------------------

void RedrawScreen();
KeyOutcome HandleCommandKey(int16_t key);
