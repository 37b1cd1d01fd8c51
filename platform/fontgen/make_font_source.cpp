// Build-time generator of the device's bitmap fonts: reads gzip-compressed
// PSF1/PSF2 console fonts with their unicode tables (zlib) and writes a C++
// source holding, for each font, the glyph rows and the ascending table of
// code points (the records of platform/font.h).
//
//   make_font_source OUTPUT.cpp --graphics FONT8... --text FONT16...
//
// The fonts of one list are merged: the first file that has a code point
// gives its glyph. Code points that no file has but that the PC's code page
// 437 shows are filled from near equivalents (the pointing triangles) or,
// for the 8x8 font, from the few glyphs drawn here.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// ---- Constants ----------------------------------------------------------

constexpr uint8_t Psf1Magic[2] = {0x36, 0x04};
constexpr uint8_t Psf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t Psf1Mode512 = 0x01;       // 512 glyphs instead of 256
constexpr uint8_t Psf1ModeHasTable = 0x02;  // a unicode table follows the glyphs
constexpr uint8_t Psf1ModeHasSeq = 0x04;    // the table also holds sequences
constexpr uint16_t Psf1Separator = 0xFFFF;  // ends one glyph's entries
constexpr uint16_t Psf1StartSeq = 0xFFFE;   // begins the sequences of a glyph
constexpr uint32_t Psf2HasTable = 0x01;
constexpr uint8_t Psf2Separator = 0xFF;
constexpr uint8_t Psf2StartSeq = 0xFE;
constexpr size_t LargestFontFile = 1 << 22;  // bytes, far above any console font

// Near equivalents for code points the files lack: wanted, then taken from.
constexpr uint32_t Equivalents[][2] = {
    {0x25BA, 0x25B6},  // black right-pointing pointer <- black right-pointing triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer <- black left-pointing triangle
};

// Glyphs of code page 437 that no 8x8 console font carries, drawn here; '#' a set pixel.
struct DrawnGlyph {
    uint32_t CodePoint;
    const char* Rows[8];
};
constexpr DrawnGlyph DrawnGraphicsGlyphs[] = {
    {0x20A7, {"#####...", ".##.##..", ".##.##..", ".####.#.", ".##.####", ".##..#..", "###..##.", "........"}},
    {0x2310, {"........", "........", "........", "#######.", "##......", "##......", "........", "........"}},
    {0x221E, {"........", "........", ".###.##.", "##.##.##", "##.##.##", ".##.###.", "........", "........"}},
    {0x2229, {"........", ".#####..", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "........"}},
    {0x2261, {"........", "#######.", "........", "#######.", "........", "#######.", "........", "........"}},
};

// ---- Records ------------------------------------------------------------

// One merged font: glyph rows by code point.
struct MergedFont {
    int Height;                                     // rows a glyph
    std::map<uint32_t, std::vector<uint8_t>> Glyphs;  // code point -> Height row bytes
};

// ---- Operations ---------------------------------------------------------

// Reads a whole gzip file (plain files pass through zlib unchanged); false when unreadable.
static bool ReadGzipFile(const std::string& path, std::vector<uint8_t>& bytes) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.clear();
    uint8_t buffer[16384];
    for (;;) {
        int got = gzread(file, buffer, sizeof buffer);
        if (got < 0) {
            gzclose(file);
            return false;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (bytes.size() > LargestFontFile) {
            gzclose(file);
            return false;
        }
    }
    gzclose(file);
    return true;
}

// True for code points a font table may give: no controls, no surrogates.
static bool Showable(uint32_t codePoint) {
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0))
        return false;
    if (codePoint >= 0xD800 && codePoint < 0xE000)
        return false;
    return codePoint <= 0x10FFFF;
}

// Adds a glyph unless an earlier file already gave one for the code point.
static void AddGlyph(MergedFont& font, uint32_t codePoint, const uint8_t* rows) {
    if (!Showable(codePoint) || font.Glyphs.count(codePoint))
        return;
    font.Glyphs[codePoint] = std::vector<uint8_t>(rows, rows + font.Height);
}

// Decodes one UTF-8 character of a PSF2 table entry; 0xFFFFFFFF when malformed.
static uint32_t DecodeTableUtf8(const uint8_t* p, size_t length) {
    if (length == 1 && p[0] < 0x80)
        return p[0];
    if (length == 2 && (p[0] & 0xE0) == 0xC0)
        return (uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    if (length == 3 && (p[0] & 0xF0) == 0xE0)
        return (uint32_t(p[0] & 0x0F) << 12) | (uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (length == 4 && (p[0] & 0xF8) == 0xF0)
        return (uint32_t(p[0] & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) | (uint32_t(p[2] & 0x3F) << 6) |
               (p[3] & 0x3F);
    return 0xFFFFFFFF;
}

// Length in bytes of the UTF-8 character that begins with lead.
static size_t Utf8Length(uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Merges one PSF1 font into font; false with a message when it does not fit.
static bool MergePsf1(const std::string& path, const std::vector<uint8_t>& bytes, MergedFont& font) {
    uint8_t mode = bytes[2];
    int height = bytes[3];
    size_t count = (mode & Psf1Mode512) ? 512 : 256;
    if (height != font.Height) {
        std::fprintf(stderr, "%s: glyphs are %d rows high, %d wanted\n", path.c_str(), height, font.Height);
        return false;
    }
    if (!(mode & (Psf1ModeHasTable | Psf1ModeHasSeq))) {
        std::fprintf(stderr, "%s: no unicode table\n", path.c_str());
        return false;
    }
    size_t offset = 4 + count * height;
    if (bytes.size() < offset) {
        std::fprintf(stderr, "%s: truncated glyphs\n", path.c_str());
        return false;
    }
    const uint8_t* glyphs = bytes.data() + 4;
    for (size_t glyph = 0; glyph < count; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (offset + 2 > bytes.size()) {
                std::fprintf(stderr, "%s: truncated unicode table\n", path.c_str());
                return false;
            }
            uint16_t entry = uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
            offset += 2;
            if (entry == Psf1Separator)
                break;
            if (entry == Psf1StartSeq) {
                inSequences = true;
                continue;
            }
            if (!inSequences)
                AddGlyph(font, entry, glyphs + glyph * height);
        }
    }
    return true;
}

// Merges one PSF2 font into font; false with a message when it does not fit.
static bool MergePsf2(const std::string& path, const std::vector<uint8_t>& bytes, MergedFont& font) {
    if (bytes.size() < 32) {
        std::fprintf(stderr, "%s: truncated header\n", path.c_str());
        return false;
    }
    uint32_t field[8];
    for (int i = 0; i < 8; ++i)
        field[i] = uint32_t(bytes[4 * i]) | (uint32_t(bytes[4 * i + 1]) << 8) | (uint32_t(bytes[4 * i + 2]) << 16) |
                   (uint32_t(bytes[4 * i + 3]) << 24);
    uint32_t headerSize = field[2], flags = field[3], count = field[4], glyphBytes = field[5];
    uint32_t height = field[6], width = field[7];
    if (width != 8 || int(height) != font.Height || glyphBytes != height) {
        std::fprintf(stderr, "%s: glyphs are %ux%u, 8x%d wanted\n", path.c_str(), width, height, font.Height);
        return false;
    }
    if (!(flags & Psf2HasTable)) {
        std::fprintf(stderr, "%s: no unicode table\n", path.c_str());
        return false;
    }
    size_t offset = size_t(headerSize) + size_t(count) * glyphBytes;
    if (count > 65536 || bytes.size() < offset) {
        std::fprintf(stderr, "%s: truncated glyphs\n", path.c_str());
        return false;
    }
    const uint8_t* glyphs = bytes.data() + headerSize;
    for (uint32_t glyph = 0; glyph < count; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (offset >= bytes.size()) {
                std::fprintf(stderr, "%s: truncated unicode table\n", path.c_str());
                return false;
            }
            uint8_t lead = bytes[offset];
            if (lead == Psf2Separator) {
                ++offset;
                break;
            }
            if (lead == Psf2StartSeq) {
                inSequences = true;
                ++offset;
                continue;
            }
            size_t length = Utf8Length(lead);
            if (offset + length > bytes.size())
                length = bytes.size() - offset;
            uint32_t codePoint = DecodeTableUtf8(bytes.data() + offset, length);
            offset += length;
            if (!inSequences && codePoint != 0xFFFFFFFF)
                AddGlyph(font, codePoint, glyphs + size_t(glyph) * glyphBytes);
        }
    }
    return true;
}

// Reads one console font file and merges it into font.
static bool MergeFontFile(const std::string& path, MergedFont& font) {
    std::vector<uint8_t> bytes;
    if (!ReadGzipFile(path, bytes)) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), Psf2Magic, 4) == 0)
        return MergePsf2(path, bytes, font);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), Psf1Magic, 2) == 0)
        return MergePsf1(path, bytes, font);
    std::fprintf(stderr, "%s: not a PSF console font\n", path.c_str());
    return false;
}

// Fills the code points the files lack from their near equivalents and, for 8x8, the drawn glyphs.
static void FillGaps(MergedFont& font) {
    for (const auto& pair : Equivalents) {
        auto source = font.Glyphs.find(pair[1]);
        if (!font.Glyphs.count(pair[0]) && source != font.Glyphs.end())
            font.Glyphs[pair[0]] = source->second;
    }
    if (font.Height != 8)
        return;
    for (const DrawnGlyph& drawn : DrawnGraphicsGlyphs) {
        if (font.Glyphs.count(drawn.CodePoint))
            continue;
        std::vector<uint8_t> rows(8, 0);
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                if (drawn.Rows[row][column] == '#')
                    rows[row] |= uint8_t(0x80 >> column);
        font.Glyphs[drawn.CodePoint] = rows;
    }
}

// Writes one font as two arrays and its BitmapFont record.
static void WriteFont(FILE* out, const MergedFont& font, const char* name) {
    std::fprintf(out, "\nstatic const uint32_t %sCodePoints[%zu] = {", name, font.Glyphs.size());
    size_t index = 0;
    for (const auto& glyph : font.Glyphs)
        std::fprintf(out, "%s0x%04X,", (index++ % 10 == 0) ? "\n    " : " ", glyph.first);
    std::fprintf(out, "\n};\n\nstatic const uint8_t %sRows[%zu] = {", name, font.Glyphs.size() * font.Height);
    for (const auto& glyph : font.Glyphs) {
        std::fprintf(out, "\n   ");
        for (uint8_t row : glyph.second)
            std::fprintf(out, " 0x%02X,", row);
        std::fprintf(out, "  // U+%04X", glyph.first);
    }
    std::fprintf(out, "\n};\n\nconst BitmapFont %s = {%d, %zu, %sCodePoints, %sRows};\n", name, font.Height,
                 font.Glyphs.size(), name, name);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_font_source OUTPUT.cpp --graphics FONT... --text FONT...\n");
        return 2;
    }
    MergedFont graphics{8, {}};
    MergedFont text{16, {}};
    MergedFont* current = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--graphics") == 0)
            current = &graphics;
        else if (std::strcmp(argv[i], "--text") == 0)
            current = &text;
        else if (!current) {
            std::fprintf(stderr, "make_font_source: %s comes before --graphics or --text\n", argv[i]);
            return 2;
        } else if (!MergeFontFile(argv[i], *current))
            return 1;
    }
    if (graphics.Glyphs.empty() || text.Glyphs.empty()) {
        std::fprintf(stderr, "make_font_source: both --graphics and --text need at least one font\n");
        return 2;
    }
    FillGaps(graphics);
    FillGaps(text);

    std::string temporary = std::string(argv[1]) + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "make_font_source: cannot write %s\n", temporary.c_str());
        return 1;
    }
    std::fprintf(out, "// Glyphs of the device's bitmap fonts, generated at build time by\n"
                      "// make_font_source from the console fonts; not to be edited.\n"
                      "#include \"platform/font.h\"\n");
    WriteFont(out, graphics, "GraphicsFont");
    WriteFont(out, text, "TextFont");
    bool written = std::fflush(out) == 0 && !std::ferror(out);
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "make_font_source: cannot write %s\n", argv[1]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
