// Characters and glyphs: text bytes read as UTF-8 where valid and as code
// page 437 otherwise, the coverage of code page 437 by both fonts, and the
// placeholder for characters the fonts lack.
#include <gtest/gtest.h>

#include "platform/font.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Characters(const char* text) {
    std::vector<uint32_t> characters;
    int position = 0;
    while (text[position] != 0)
        characters.push_back(NextTextCharacter(text, &position));
    return characters;
}

// Byte strings and the characters they show as.
TEST(FontTest, ValidUtf8IsDecodedAndEveryOtherByteShowsAsCodePage437) {
    struct Case {
        const char* Bytes;
        std::vector<uint32_t> Expected;
    };
    const Case cases[] = {
        {"Az 9~", {'A', 'z', ' ', '9', '~'}},
        {"\x01\x1F\x7F", {0x263A, 0x25BC, 0x2302}},               // control bytes as their pictures
        {"\t\n\r", {0x25CB, 0x25D9, 0x266A}},
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},                   // é in UTF-8
        {"\xE9t\xE9", {0x398, 't', 0x398}},                        // byte 0xE9 alone: Θ
        {"\xE2\x82\xAC", {0x20AC}},                                // €
        {"\xF0\x9F\x98\x80", {0x1F600}},                           // four bytes
        {"\xC2\xB0", {0xB0}},                                      // °
        {"\xF8", {0xB0}},                                          // ° as byte 0xF8
        {"\xE2\x82", {0x393, 0xE9}},                               // unfinished: Γ é
        {"\xE2\x82" "A", {0x393, 0xE9, 'A'}},
        {"\xC0\x80", {0x2514, 0xC7}},                              // overlong zero
        {"\xC1\xBF", {0x2534, 0x2510}},                            // overlong
        {"\xE0\x80\xAF", {0x3B1, 0xC7, 0xBB}},                     // overlong three bytes
        {"\xED\xA0\x80", {0x3C6, 0xE1, 0xC7}},                     // a surrogate
        {"\xF4\x90\x80\x80", {0x2320, 0xC9, 0xC7, 0xC7}},          // above U+10FFFF
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"\x80\xBF", {0xC7, 0x2510}},                              // lone continuation bytes
        {"\xFF\xFE", {0xA0, 0x25A0}},
        {"\xC3\xC3\xA9", {0x251C, 0xE9}},                          // a lead byte, then é
        {"\xDB\xDF\xDD", {0x2588, 0x2580, 0x258C}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Characters(c.Bytes), c.Expected) << "bytes of \"" << c.Bytes << "\"";
        EXPECT_EQ(CountTextCharacters(c.Bytes), int(c.Expected.size()));
    }
}

// The code page's 255 visible characters are all different, map back to their bytes,
// and both fonts have a glyph for each (box drawing, pointers and symbols included).
TEST(FontTest, BothFontsCoverEveryCharacterOfCodePage437) {
    for (int byte = 1; byte < 256; ++byte) {
        uint32_t codePoint = Cp437ToUnicode[byte];
        EXPECT_EQ(UnicodeToCp437(codePoint), byte) << std::hex << codePoint;
        EXPECT_GE(FindGlyph(GraphicsFont, codePoint), 0) << "8x8 lacks U+" << std::hex << codePoint;
        EXPECT_GE(FindGlyph(TextFont, codePoint), 0) << "8x16 lacks U+" << std::hex << codePoint;
    }
    EXPECT_EQ(UnicodeToCp437(0x4E00), -1);
    EXPECT_EQ(UnicodeToCp437(0), -1);
    EXPECT_EQ(GraphicsFont.Height, 8);
    EXPECT_EQ(TextFont.Height, 16);
}

// The glyph table is ascending, so the search finds every glyph; the box drawing has
// real double lines (not the single-line stand-ins of some console fonts).
TEST(FontTest, GlyphTablesAreAscendingAndDoubleLinesAreDouble) {
    for (const BitmapFont* font : {&GraphicsFont, &TextFont}) {
        for (int32_t i = 1; i < font->GlyphCount; ++i)
            ASSERT_LT(font->CodePoints[i - 1], font->CodePoints[i]);
        for (int32_t i = 0; i < font->GlyphCount; i += 37)
            EXPECT_EQ(FindGlyph(*font, font->CodePoints[i]), i);
    }
    const uint8_t* single = GlyphRows(GraphicsFont, 0x2502);  // │
    const uint8_t* twin = GlyphRows(GraphicsFont, 0x2551);    // ║
    EXPECT_NE(std::memcmp(single, twin, GraphicsGlyphHeight), 0);
    EXPECT_EQ(GlyphRows(GraphicsFont, 'A')[3], 0xFE);
}

// A character neither font has gets the hollow box.
TEST(FontTest, ACharacterTheFontLacksGetsThePlaceholder) {
    EXPECT_EQ(FindGlyph(GraphicsFont, 0x4E00), -1);
    EXPECT_EQ(GlyphRows(GraphicsFont, 0x4E00), GraphicsPlaceholderRows);
    EXPECT_EQ(GlyphRows(TextFont, 0x1F600), TextPlaceholderRows);
    EXPECT_EQ(GlyphRows(TextFont, 0), TextPlaceholderRows);
    EXPECT_NE(GlyphRows(GraphicsFont, 'x'), GraphicsPlaceholderRows);
}

}  // namespace
