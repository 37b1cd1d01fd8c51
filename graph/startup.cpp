// Graphics start-up and shutdown: opening and closing the device, the window
// table with its twelve default layouts, the text settings, the fatal reports
// of graphics and memory failures and the float arrays of the plots. Rests on
// the graphics device (platform/device.h), the far heap, the BIOS data area,
// the console and the process ending.
#include "graph/graph.h"

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/far_heap.h"
#include "platform/process.h"

#include <cstddef>
#include <cstdio>

// ---- Constants ----------------------------------------------------------

constexpr float DefaultMargin = 0.166f;        // fraction, every margin before the layouts are defined
constexpr uint8_t HerculesVideoMode = 6;       // BIOS video mode byte written for the monochrome driver
constexpr int16_t OutOfMemoryCode = -20;       // the code RequireMemory reports
constexpr int32_t LargestFloatArray = int32_t(FarBlockLimit / sizeof(float));  // floats, 16383

// ---- State --------------------------------------------------------------

GraphicsStateRecord GraphicsState = {0, 0};
TextSettingsRecord TextSettings = {0, 0, 1};
PlotWindow* WindowTable = nullptr;

// ---- Operations ---------------------------------------------------------

// Window 11 is current while the layouts are defined; window 0 is current afterwards.
void InitSEGraphics(const char* driverPath, int16_t driver, int16_t mode) {
    OpenGraphicsDevice(driverPath, driver, mode);
    GraphicsState.DefiningLayouts = 1;
    AllocWindowTable(LastWindowIndex);
    for (int16_t index = 0; index <= LastWindowIndex; ++index)
        for (float& margin : WindowTable[index].Margins)
            margin = DefaultMargin;

    SetWindowViewport(0.1f, 0.1f, 0.9f, 0.9f, 0);
    SetWindowViewport(0.1f, 0.1f, 0.9f, 0.9f, 1);
    SetWindowViewport(0.01f, 0.01f, 0.99f, 0.99f, 2);
    SetPlotAreaMargins(0, 0.17f, 0.12f, 0.05f, 0.12f);
    SetPlotAreaMargins(1, 0.17f, 0.12f, 0.05f, 0.12f);
    SetPlotAreaMargins(2, 0.17f, 0.12f, 0.05f, 0.12f);

    SetWindowViewport(0.01f, 0.01f, 0.99f, 0.49f, 3);
    SetWindowViewport(0.01f, 0.501f, 0.99f, 0.99f, 4);
    SetPlotAreaMargins(3, 0.17f, 0.14f, 0.05f, 0.17f);
    SetPlotAreaMargins(4, 0.17f, 0.14f, 0.05f, 0.17f);

    SetWindowViewport(0.01f, 0.01f, 0.49f, 0.99f, 5);
    SetWindowViewport(0.501f, 0.01f, 0.99f, 0.99f, 6);
    SetPlotAreaMargins(5, 0.21f, 0.14f, 0.06f, 0.14f);
    SetPlotAreaMargins(6, 0.21f, 0.14f, 0.06f, 0.14f);

    SetWindowViewport(0.001f, 0.01f, 0.49f, 0.49f, 7);
    SetWindowViewport(0.501f, 0.01f, 0.99f, 0.49f, 8);
    SetWindowViewport(0.001f, 0.501f, 0.49f, 0.99f, 9);
    SetWindowViewport(0.501f, 0.501f, 0.99f, 0.99f, 10);
    SetPlotAreaMargins(7, 0.21f, 0.18f, 0.06f, 0.18f);
    SetPlotAreaMargins(8, 0.21f, 0.18f, 0.06f, 0.18f);
    SetPlotAreaMargins(9, 0.21f, 0.18f, 0.06f, 0.18f);
    SetPlotAreaMargins(10, 0.21f, 0.18f, 0.06f, 0.18f);

    SetWindowViewport(0.01f, 0.01f, 0.99f, 0.99f, 11);
    GraphicsState.DefiningLayouts = 0;

    SetPlotScale(0.0f, 0.0f, 100.0f, 100.0f);
    CurrentWindowIndex = 0;
}

void ShutdownGraphics() {
    FarFree(WindowTable);
    CloseGraphicsDevice();
    WindowTable = nullptr;
}

// Does nothing while the device is already open.
void OpenGraphicsDevice(const char* driverPath, int16_t driver, int16_t mode) {
    if (GraphicsState.Open)
        return;
    GraphicsState.Open = 1;
    if (driver == DETECT)
        detectgraph(&driver, &mode);
    initgraph(&driver, &mode, driverPath);
    // NOTE: a start that fails with the driver path given is tried once more with an empty path
    // (the current directory), as the layer has always done; only the second outcome counts.
    // Reading the result clears it, so the check below sees the outcome of
    // the retry when there was one, and 0 when the first call succeeded.
    if (graphresult() != grOk)
        initgraph(&driver, &mode, "");
    CheckGraphicsResult(graphresult());
    // NOTE: the monochrome driver's start is completed by writing its video mode (6) into the BIOS
    // data area, as the layer has always done; no other driver touches the BIOS.
    if (driver == HERCMONO)
        PokeBiosByte(BiosVideoModeAddress, HerculesVideoMode);
    CheckGraphicsResult(graphresult());
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    settextjustify(LEFT_TEXT, CENTER_TEXT);
    SetTextSize(DEFAULT_FONT, HORIZ_DIR, 1);
}

void CloseGraphicsDevice() {
    closegraph();
    GraphicsState.Open = 0;
}

// A table left from an earlier start-up is released first.
void AllocWindowTable(int16_t lastIndex) {
    FarFree(WindowTable);
    WindowTable = nullptr;
    void* block = nullptr;
    if (lastIndex >= 0)
        block = FarAlloc((size_t(lastIndex) + 1) * sizeof(PlotWindow));
    if (!block) {
        char message[64];
        std::snprintf(message, sizeof message, "InitSEGraphics INSUFFICIENT MEMORY FOR %d windows \n", int(lastIndex));
        WriteText(message);
        EndProcess(GraphicsFailureStatus);
    }
    WindowTable = static_cast<PlotWindow*>(block);
}

void CheckGraphicsResult(int16_t code) {
    if (code == grOk)
        return;
    ReportGraphicsError(code);
}

// NOTE: status 0, and graphics mode is not left, as for every fatal report of the graphics layer:
// it has always ended so, and what a caller sees of such an end must not change (see
// GraphicsFailureStatus). Only the message tells it from a normal end.
void ReportGraphicsError(int16_t code) {
    const char* reason = grapherrormsg(code);
    WriteText("Graphics error: ");
    WriteText(reason ? reason : "");
    WriteText("\n");
    WriteText("Terminating Program");
    EndProcess(GraphicsFailureStatus);
}

void SetTextSize(int16_t font, int16_t direction, int16_t size) {
    TextSettings.Font = font;
    TextSettings.Direction = direction;
    TextSettings.Size = size;
    settextstyle(font, direction, size);
    CheckGraphicsResult(graphresult());
}

void GetTextSize(int16_t* font, int16_t* direction, int16_t* size) {
    *font = TextSettings.Font;
    *direction = TextSettings.Direction;
    *size = TextSettings.Size;
}

// Counts of 0, below 0 or above 16383 (more than 65535 bytes) give null.
float* AllocFloatArray(int32_t count) {
    if (count <= 0 || count > LargestFloatArray)
        return nullptr;
    return static_cast<float*>(FarAlloc(size_t(count) * sizeof(float)));
}

void FreeFloatArray(float* array) { FarFree(array); }

void RequireMemory(const void* pointer) {
    if (pointer)
        return;
    ReportOutOfMemory(OutOfMemoryCode);
}

void ReportOutOfMemory(int16_t code) {
    if (code != OutOfMemoryCode)
        return;
    WriteText("TC006 error: OUT OF MEMORY\n");
    EndProcess(GraphicsFailureStatus);
}
