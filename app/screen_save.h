// The key s: the screen shown saved as a new PNG in the current directory,
// named after the data file (rainfall-1.png, rainfall-2.png, ...; curview-1.png
// for standard input), never over a file that is there, and said in the
// title as a passing note, or why it was not saved. Rests on the screens
// (platform/screen.h), the PNG encoder and the numbered new file (output/),
// the command line's file name (app/options.h) and the title's notes
// (app/title_notes.h).
#pragma once
#include <cstdint>
#include <string>

// ---- Constants ----------------------------------------------------------

constexpr int KeyLowerS = 's';  // saves the screen shown
constexpr const char* UnnamedPictureStem = "curview";  // the stem for standard input or no file name

// ---- Records ------------------------------------------------------------

struct ScreenSaveRecord {
    uint8_t Allowed;  // 1 when s saves (the curview program), 0: s does nothing (curview-render, tests, fuzzers)
    uint8_t Used;     // 1 once s has been pressed with saving allowed, so the help screen lists it, 0
};

// ---- State --------------------------------------------------------------

extern ScreenSaveRecord ScreenSave;

// ---- Operations ---------------------------------------------------------

// Lets s save (allowed true) or makes it do nothing.
void AllowScreenSaving(bool allowed);
// True for a key whose command reads the screen shown: s while saving is allowed.
bool KeyReadsTheScreen(int16_t key);
// The stem of a picture's name for the data file at path: its last path component without its
// extension (and a compression's before it: rain.csv.gz gives rain); UnnamedPictureStem for "-",
// null or a path without a name.
std::string PictureStem(const char* path);
// Saves the screen shown as STEM-N.png in the current directory and shows in the title what came
// of it: "saved STEM-N.png", or "not saved: " and the reason.
void SaveShownScreen();
// The help screen's line of s, after its own text, once s has been used.
const char* SaveKeyHelpText();
