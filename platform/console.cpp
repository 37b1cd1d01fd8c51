// The text console: standard output, mirrored onto the 80x25 text screen
// while a display is open, the clearing of both, and reading one key. Rests
// on the screens (platform/screen.h), the fonts' character tables
// (platform/font.h) and the display backend (platform/display.h).
#include "platform/console.h"

#include "platform/display.h"
#include "platform/font.h"
#include "platform/screen.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

// ---- Constants ----------------------------------------------------------

constexpr char ClearSequence[] = "\x1b[2J\x1b[H";  // erase the terminal, cursor home
constexpr int TabWidth = 8;                        // columns between tab stops
constexpr uint8_t UnknownCharacterCell = 0;        // a character code page 437 lacks; shows the placeholder box

// ---- Operations ---------------------------------------------------------

// Moves the cursor to the start of the next row, scrolling the screen up one row below the last.
static void NewTextLine() {
    Text.CursorColumn = 0;
    if (Text.CursorRow < TextRows - 1) {
        ++Text.CursorRow;
        return;
    }
    std::memmove(Text.Cells[0], Text.Cells[1], sizeof Text.Cells - sizeof Text.Cells[0]);
    std::memset(Text.Cells[TextRows - 1], ' ', sizeof Text.Cells[0]);
}

// Puts one code page 437 character at the cursor; '\n', '\r' and '\t' move the cursor instead.
// The cursor wraps to the next row after the 80th column, as the PC's does.
static void PutTextCharacter(uint8_t character) {
    if (character == '\n') {
        NewTextLine();
    } else if (character == '\r') {
        Text.CursorColumn = 0;
    } else if (character == '\t') {
        Text.CursorColumn = int16_t((Text.CursorColumn / TabWidth + 1) * TabWidth);
        if (Text.CursorColumn >= TextColumns)
            NewTextLine();
    } else {
        Text.Cells[Text.CursorRow][Text.CursorColumn] = character;
        if (++Text.CursorColumn >= TextColumns)
            NewTextLine();
    }
}

// Feeds one byte of text to the text screen. A valid UTF-8 character shows as its code
// page 437 character (the placeholder when there is none); a byte that begins no valid
// character shows as itself. The bytes of an unfinished character wait in PendingUtf8.
static void FeedTextByte(uint8_t byte) {
    if (Text.PendingLength == 0 && byte < 0x80) {
        PutTextCharacter(byte);
        return;
    }
    Text.PendingUtf8[Text.PendingLength++] = byte;
    for (;;) {
        int length = MeasureUtf8(Text.PendingUtf8, Text.PendingLength);
        if (length == 0)
            return;
        if (length > 0) {
            int cell = UnicodeToCp437(DecodeUtf8(Text.PendingUtf8, length));
            PutTextCharacter(cell >= 0 ? uint8_t(cell) : UnknownCharacterCell);
            Text.PendingLength = 0;
            return;
        }
        uint8_t first = Text.PendingUtf8[0];
        std::memmove(Text.PendingUtf8, Text.PendingUtf8 + 1, sizeof Text.PendingUtf8 - 1);
        --Text.PendingLength;
        PutTextCharacter(first);
        if (Text.PendingLength == 0)
            return;
    }
}

// Shows the bytes still waiting for the rest of a UTF-8 character as code page 437
// characters: nothing more of that character comes before the screen is looked at.
static void FlushPendingBytes() {
    while (Text.PendingLength > 0) {
        uint8_t first = Text.PendingUtf8[0];
        std::memmove(Text.PendingUtf8, Text.PendingUtf8 + 1, sizeof Text.PendingUtf8 - 1);
        --Text.PendingLength;
        PutTextCharacter(first);
    }
}

// Clears the text screen (cursor top left) and, when standard output is a terminal, the terminal.
void ClearTextScreen() {
    ClearTextCells();
    if (isatty(STDOUT_FILENO)) {
        std::fwrite(ClearSequence, 1, sizeof ClearSequence - 1, stdout);
        std::fflush(stdout);
    }
}

// Shows the screen, then waits for one key: its character code, or 0 and then its scan code.
// An unfinished UTF-8 character on the text screen shows as its bytes first. While a key
// already waits the screen is not shown: the key changes it before anyone could see it.
int ReadKey() {
    FlushPendingBytes();
    std::fflush(stdout);
    if (!DisplayKeyWaiting())
        DisplayPresent();
    return DisplayReadKey();
}

// Writes text to standard output as it is, and onto the text screen while a display is open.
void WriteText(const char* text) {
    size_t length = std::strlen(text);
    std::fwrite(text, 1, length, stdout);
    if (!Screens.WindowOpen)
        return;
    for (size_t i = 0; i < length; ++i)
        FeedTextByte(uint8_t(text[i]));
}
