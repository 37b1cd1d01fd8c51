// Reading text bytes as characters and finding their glyphs: the code page
// 437 table, UTF-8 decoding, and the glyph search in the generated fonts
// (platform/font.h).
#include "platform/font.h"

#include <cstring>

// ---- Constants ----------------------------------------------------------

const uint16_t Cp437ToUnicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const uint8_t GraphicsPlaceholderRows[GraphicsGlyphHeight] = {
    0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00,
};

const uint8_t TextPlaceholderRows[TextGlyphHeight] = {
    0x00, 0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00, 0x00, 0x00,
};

// ---- Operations ---------------------------------------------------------

int FindGlyph(const BitmapFont& font, uint32_t codePoint) {
    int32_t low = 0, high = font.GlyphCount - 1;
    while (low <= high) {
        int32_t middle = low + (high - low) / 2;
        uint32_t found = font.CodePoints[middle];
        if (found == codePoint)
            return middle;
        if (found < codePoint)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

const uint8_t* GlyphRows(const BitmapFont& font, uint32_t codePoint) {
    int index = FindGlyph(font, codePoint);
    if (index >= 0)
        return font.Rows + size_t(index) * size_t(font.Height);
    return font.Height == TextGlyphHeight ? TextPlaceholderRows : GraphicsPlaceholderRows;
}

// Length 2..4 of the valid multi-byte character at bytes, 0 while unfinished, -1 when none begins there.
// Overlong forms, surrogates and code points above U+10FFFF are not valid.
int MeasureUtf8(const uint8_t* bytes, int available) {
    if (available <= 0)
        return -1;
    uint8_t lead = bytes[0];
    int length;
    uint8_t secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0;
        if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90;
        if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (i >= available)
            return 0;
        uint8_t low = i == 1 ? secondLow : 0x80;
        uint8_t high = i == 1 ? secondHigh : 0xBF;
        if (bytes[i] < low || bytes[i] > high)
            return -1;
    }
    return length;
}

// Code point of the valid multi-byte character of length bytes.
uint32_t DecodeUtf8(const uint8_t* bytes, int length) {
    static const uint8_t leadMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
    uint32_t codePoint = bytes[0] & leadMask[length];
    for (int i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    return codePoint;
}

// The character at text[*position], advancing *position past it.
// A byte that starts no complete valid character stands for itself in code page 437.
uint32_t NextTextCharacter(const char* text, int* position) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text) + *position;
    // A zero byte is never a continuation byte, so at most the bytes up to it are looked at.
    int available = 0;
    while (available < 4 && bytes[available] != 0)
        ++available;
    int length = MeasureUtf8(bytes, available);
    if (length > 0) {
        *position += length;
        return DecodeUtf8(bytes, length);
    }
    *position += 1;
    return Cp437ToUnicode[bytes[0]];
}

int CountTextCharacters(const char* text) {
    int position = 0, count = 0;
    while (text[position] != 0) {
        NextTextCharacter(text, &position);
        ++count;
    }
    return count;
}

// Printable ASCII is itself; the control bytes' pictures map back to bytes 1..31 and 127.
int UnicodeToCp437(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F)
        return int(codePoint);
    if (codePoint == 0)
        return -1;
    for (int byte = 1; byte < 256; ++byte)
        if (Cp437ToUnicode[byte] == codePoint)
            return byte;
    return -1;
}
