// The screens the device and the console draw into: the 640x480 graphics
// screen (one palette index a pixel), the 80x25 text screen, and which of
// the two is showing. Read by the display backends to show or save them.
#pragma once
#include <cstdint>

constexpr int ScreenWidth = 640;       // pixels
constexpr int ScreenHeight = 480;      // pixels
constexpr int TextColumns = 80;        // characters
constexpr int TextRows = 25;           // characters

// The standard 16-colour palette of the adapter, red, green, blue.
extern const uint8_t Palette[16][3];

struct GraphicsScreen {
    uint8_t Pixels[ScreenHeight][ScreenWidth];  // palette index a pixel, 0
};

struct TextScreen {
    uint8_t Cells[TextRows][TextColumns];  // character bytes, blank (32)
    int16_t CursorRow;                     // row of the next character, 0
    int16_t CursorColumn;                  // column of the next character, 0
    uint8_t PendingUtf8[4];                // bytes of an unfinished UTF-8 character, none
    int16_t PendingLength;                 // bytes held in PendingUtf8, 0
};

struct ScreenState {
    uint8_t GraphicsShown;  // 1 while graphics mode shows the graphics screen, 0
    uint8_t WindowOpen;     // 1 once a display backend has opened its screen, 0
};

extern GraphicsScreen Graphics;
extern TextScreen Text;
extern ScreenState Screens;

// Blanks every cell of the text screen and puts the cursor top left.
void ClearTextCells();
// Draws the text screen as 640x480 palette indices (8x16 glyphs, light grey on black).
void RenderTextScreen(uint8_t out[ScreenHeight][ScreenWidth]);
// Fills out with what the screen shows now: the graphics screen or the rendered text screen.
void RenderShownScreen(uint8_t out[ScreenHeight][ScreenWidth]);
