// The viewer's screen layout: where the plot window and the control panel
// stand, the plot window's margins, the colours of the panel, and the text
// positions of the panel's columns and of the typed number. Shared by the
// redraw (app/screen.cpp), the number entry (app/commands.cpp) and the tests.
// Rests on nothing; positions are in a window's 0..1000 text space.
#pragma once
#include <cstdint>

// ---- Records ------------------------------------------------------------

// The four edges of a window or of its margins, in the order SetWindowViewport
// and SetPlotAreaMargins take them.
struct LayoutEdges {
    float Left;    // fraction of the screen's width, or of the window's for a margin
    float Top;     // fraction of the screen's height, or of the window's for a margin
    float Right;   // fraction of the screen's width, or of the window's for a margin
    float Bottom;  // fraction of the screen's height, or of the window's for a margin
};

// ---- Constants ----------------------------------------------------------

// The two windows.
constexpr int16_t PlotWindowIndex = 1;   // the plot window, where the typed number stands
constexpr int16_t PanelWindowIndex = 2;  // the control panel
constexpr LayoutEdges PlotWindowViewport = {0.0001f, 0.0001f, 0.9999f, 0.9f};  // the top nine tenths
constexpr LayoutEdges PlotWindowMargins = {0.15f, 0.10f, 0.05f, 0.10f};
constexpr LayoutEdges PanelViewport = {0.001f, 0.9f, 0.999f, 0.999f};          // the strip below

// Colours, device colour numbers.
constexpr int16_t BackgroundColour = 0;  // black
constexpr int16_t KeyNameColour = 4;     // red
constexpr int16_t TextColour = 15;       // white

// The typed number begins, and the range text ends, here in the plot window.
constexpr float EntryTextX = 900.0f;  // text space
constexpr float EntryTextY = 24.0f;   // text space

// The panel: ten columns 100 apart, the series columns F1 to F6 from the
// left, the control columns F7 to F10 after them, each text centred.
constexpr float PanelColumnWidth = 100.0f;      // text space between neighbouring columns
constexpr float FirstSeriesColumnX = 50.0f;     // text space, the F1 column
constexpr float FirstControlColumnX = 650.0f;   // text space, the F7 column
constexpr float SeriesKeyY = 900.0f;            // text space, "F1" to "F6"
constexpr float EvenSeriesNameY = 650.0f;       // text space, the names of slots 0, 2 and 4
constexpr float OddSeriesNameY = 400.0f;        // text space, the names of slots 1, 3 and 5
constexpr float SeriesStateY = 150.0f;          // text space, "On" or "Off"
constexpr float ControlKeyY = 800.0f;           // text space, "F7" to "F10"
constexpr float ControlCaptionY = 500.0f;       // text space, "Format", "Grid", "Full", "Change"
constexpr float ControlStateY = 200.0f;         // text space, the state below each caption
