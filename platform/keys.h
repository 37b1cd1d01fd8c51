// The PC key codes: the codes that the console's key read forms, an ordinary
// key as its character (1 to 255), a function or cursor key as 256 times the
// keyboard scan code that follows a 0. The viewer's command table, the window
// backend, curview-render's key names, the fuzzers and the tests all spell
// keys with these. Rests on nothing.
#pragma once
#include <cstdint>

// ---- Constants ----------------------------------------------------------

constexpr int ScanCodeFactor = 256;  // a function or cursor key is 256 times its scan code

// Keys that read as their character.
constexpr int KeyBackspace = 8;
constexpr int KeyTab = 9;
constexpr int KeyEnter = 13;
constexpr int KeyEscape = 27;
constexpr int KeyUpperH = 'H';
constexpr int KeyLowerH = 'h';
constexpr int KeyLowerL = 'l';  // the Y axis between linear and logarithmic
constexpr int KeyUpperL = 'L';  // the X axis likewise

// Function keys, plain and with Shift, Ctrl or Alt held; each set runs on from its F1.
constexpr int KeyF1 = 0x3B00;
constexpr int KeyF2 = 0x3C00;
constexpr int KeyF3 = 0x3D00;
constexpr int KeyF4 = 0x3E00;
constexpr int KeyF5 = 0x3F00;
constexpr int KeyF6 = 0x4000;
constexpr int KeyF7 = 0x4100;
constexpr int KeyF8 = 0x4200;
constexpr int KeyF9 = 0x4300;
constexpr int KeyF10 = 0x4400;
constexpr int KeyShiftF1 = 0x5400;
constexpr int KeyCtrlF1 = 0x5E00;
constexpr int KeyAltF1 = 0x6800;

// Cursor keys.
constexpr int KeyHome = 0x4700;
constexpr int KeyUp = 0x4800;
constexpr int KeyPageUp = 0x4900;
constexpr int KeyLeft = 0x4B00;
constexpr int KeyRight = 0x4D00;
constexpr int KeyEnd = 0x4F00;
constexpr int KeyDown = 0x5000;
constexpr int KeyPageDown = 0x5100;
constexpr int KeyInsert = 0x5200;
constexpr int KeyDelete = 0x5300;
constexpr int KeyCtrlLeft = 0x7300;
constexpr int KeyCtrlRight = 0x7400;
constexpr int KeyCtrlUp = 0x8D00;
constexpr int KeyCtrlDown = 0x9100;

// A real key that no command takes, for tests of the command table's last row.
constexpr int KeyUnassigned = KeyHome;

// ---- Records ------------------------------------------------------------

// A key the viewer's commands name: its name as curview-render takes it (matched without
// regard to case) and its code.
struct KeyNameRow {
    const char* Name;
    int Code;
};

// ---- State --------------------------------------------------------------

// Every key the commands name, F1 to F10 first and in order.
inline constexpr KeyNameRow KeyNameTable[] = {
    {"F1", KeyF1},       {"F2", KeyF2},       {"F3", KeyF3},       {"F4", KeyF4},
    {"F5", KeyF5},       {"F6", KeyF6},       {"F7", KeyF7},       {"F8", KeyF8},
    {"F9", KeyF9},       {"F10", KeyF10},     {"Up", KeyUp},       {"Down", KeyDown},
    {"Left", KeyLeft},   {"Right", KeyRight}, {"Enter", KeyEnter}, {"Backspace", KeyBackspace},
    {"Esc", KeyEscape},  {"H", KeyUpperH},   {"PgUp", KeyPageUp}, {"PgDn", KeyPageDown},
};
constexpr int KeyNameCount = static_cast<int>(sizeof KeyNameTable / sizeof KeyNameTable[0]);
constexpr int FunctionKeyCount = 10;  // F1 to F10, the table's first rows

// ---- Operations ---------------------------------------------------------

// The code of function key Fn, n from 1 to 10.
constexpr int FunctionKey(int n) { return KeyNameTable[n - 1].Code; }

static_assert(FunctionKey(1) == KeyF1 && FunctionKey(FunctionKeyCount) == KeyF10,
              "the key table starts with F1 to F10");
