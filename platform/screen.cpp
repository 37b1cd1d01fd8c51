// The screens: the palette, the 640x480 graphics screen, the 80x25 text
// screen and which one shows, and the rendering of the text screen with the
// 8x16 font. Rests on the fonts (platform/font.h).
#include "platform/screen.h"

#include "platform/font.h"

#include <cstring>

// ---- Constants ----------------------------------------------------------

const uint8_t Palette[16][3] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},    // black, blue, green, cyan
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},  // red, magenta, brown, light grey
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},   // dark grey, light blue, light green, light cyan
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},  // light red, light magenta, yellow, white
};

constexpr uint8_t TextColour = 7;                                      // light grey
constexpr uint8_t TextBackground = 0;                                  // black
constexpr int TextTop = (ScreenHeight - TextRows * TextGlyphHeight) / 2;  // 40 black rows above and below

// The text screen as the PC starts: all blank, the cursor top left.
static constexpr TextScreen BlankTextScreen() {
    TextScreen screen{};
    for (auto& row : screen.Cells)
        for (auto& cell : row)
            cell = ' ';
    return screen;
}

// ---- State --------------------------------------------------------------

GraphicsScreen Graphics = {};
constinit TextScreen Text = BlankTextScreen();
ScreenState Screens = {0, 0};

// ---- Operations ---------------------------------------------------------

void ClearTextCells() { Text = BlankTextScreen(); }

// Draws the 80x25 cells as code page 437 characters of the 8x16 font, light grey on black,
// rows 40..439 of the image; a cell the font has no glyph for shows the placeholder box.
void RenderTextScreen(uint8_t out[ScreenHeight][ScreenWidth]) {
    std::memset(out, TextBackground, sizeof(uint8_t) * ScreenHeight * ScreenWidth);
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            const uint8_t* glyph = GlyphRows(TextFont, Cp437ToUnicode[Text.Cells[row][column]]);
            for (int line = 0; line < TextGlyphHeight; ++line) {
                uint8_t* pixel = &out[TextTop + row * TextGlyphHeight + line][column * GlyphWidth];
                for (int bit = 0; bit < GlyphWidth; ++bit)
                    if (glyph[line] & (0x80 >> bit))
                        pixel[bit] = TextColour;
            }
        }
    }
}

void RenderShownScreen(uint8_t out[ScreenHeight][ScreenWidth]) {
    if (Screens.GraphicsShown)
        std::memcpy(out, Graphics.Pixels, sizeof Graphics.Pixels);
    else
        RenderTextScreen(out);
}
