// The display backend: where the screen is shown and where keys come from.
// Two backends implement it and each program links one: the SDL2 window
// (platform/window_sdl.cpp) for curview, the headless screen
// (platform/screen_headless.cpp) for tests and curview-render.
#pragma once

// True when a screen can be shown (the window backend: a display can be opened).
bool DisplayDetect();
// Makes the screen visible; called by every initgraph, opens the window only the first time.
void DisplayOpen();
// Sets the name of the data file shown in the window's title.
void DisplaySetDocumentName(const char* name);
// Sets the notes shown in brackets after the name in the window's title; empty: none.
void DisplaySetTitleNotes(const char* notes);
// Calls wake once, from a wait for a key, when ms milliseconds have passed; keys are read as
// ever meanwhile. A later call replaces the earlier; a null wake takes it back.
void DisplayWakeAfter(int ms, void (*wake)());
// Shows what the screen holds now (graphics or text).
void DisplayPresent();
// Waits for one key: an ordinary key as its character code 1..255, a function or
// cursor key as 0 and then, on the next call, its PC scan code.
// When the window is closed, or the headless key list is used up, every read gives 27.
int DisplayReadKey();
// True when a key is already waiting, so that DisplayReadKey would give it at once.
bool DisplayKeyWaiting();
// Waits until a key can be read without waiting, descriptor (unless -1) has something to
// read, or timeoutMs milliseconds have passed (-1: no limit). True when a key is ready;
// false when the descriptor or the time woke it. The screen is not shown again: the caller
// shows it (DisplayPresent) once after it changed.
bool DisplayWaitForKeyOrInput(int descriptor, int timeoutMs);
// Makes the display hand out the pointer's events, each as KeyMouse with its event queued
// (platform/mouse.h), or no longer; off until asked for, so that a program reading keys alone
// reads them as it always has.
void DisplayTakeMouse(bool on);
