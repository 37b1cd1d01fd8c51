// The device's bitmap fonts and the reading of text bytes as characters: the
// glyphs of the console fonts (generated at build time, see
// platform/fonts.cmake), the PC's code page 437, and UTF-8 decoding of titles
// and names.
#pragma once
#include <cstdint>

constexpr int GlyphWidth = 8;            // pixels, every glyph of both fonts
constexpr int GraphicsGlyphHeight = 8;   // pixels, the graphics font (font 0)
constexpr int TextGlyphHeight = 16;      // pixels, the text screen's font

// A bitmap font: one glyph per code point, the code points ascending.
struct BitmapFont {
    int16_t Height;              // rows a glyph
    int32_t GlyphCount;          // glyphs held
    const uint32_t* CodePoints;  // code point of each glyph, ascending
    const uint8_t* Rows;         // Height bytes a glyph, top row first, bit 7 the leftmost pixel
};

extern const BitmapFont GraphicsFont;  // 8x8, for outtext
extern const BitmapFont TextFont;      // 8x16, for the text screen

// Unicode code point that each byte shows as on the PC (0 shows as nothing: U+0000).
extern const uint16_t Cp437ToUnicode[256];

// The glyphs shown for a character the fonts lack: a hollow box.
extern const uint8_t GraphicsPlaceholderRows[GraphicsGlyphHeight];
extern const uint8_t TextPlaceholderRows[TextGlyphHeight];

// Index of the glyph for codePoint in font, or -1 when the font lacks it.
int FindGlyph(const BitmapFont& font, uint32_t codePoint);
// Rows of the glyph for codePoint; the placeholder box when the font lacks it.
const uint8_t* GlyphRows(const BitmapFont& font, uint32_t codePoint);
// Length 2..4 of the valid UTF-8 multi-byte character that begins bytes; 0 while
// the available bytes are a valid but unfinished beginning; -1 when bytes[0]
// begins no valid multi-byte character (a single byte, ASCII included, gives -1).
int MeasureUtf8(const uint8_t* bytes, int available);
// Code point of the valid multi-byte character of length bytes (as MeasureUtf8 measured).
uint32_t DecodeUtf8(const uint8_t* bytes, int length);
// The character at text[*position] and advances *position past it: valid UTF-8
// as the character it encodes, any other byte (and the control bytes 1..31, 127)
// as code page 437 shows it. text ends at its zero byte.
uint32_t NextTextCharacter(const char* text, int* position);
// Number of characters NextTextCharacter finds in text.
int CountTextCharacters(const char* text);
// The code page 437 byte that shows codePoint, or -1 when the code page lacks it.
int UnicodeToCp437(uint32_t codePoint);
