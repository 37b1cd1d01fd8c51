// Controls of the headless screen: the keys it hands out and the callbacks that
// see what it shows. Its screens are written as PNGs by output/png_encoder.h.
#pragma once
#include <vector>
#include "platform/mouse.h"

// Key codes as HeadlessSetKeys takes them: the PC key codes of platform/keys.h,
// an ordinary key as its character, a function or cursor key as 256 times its scan code.
void HeadlessSetKeys(const std::vector<int>& keys);
// The mouse events that the KeyMouse codes of the key list stand for, in their order; each is
// queued (platform/mouse.h) as its code is handed out. HeadlessSetKeys starts them again.
void HeadlessSetMouseEvents(const std::vector<MouseEvent>& events);
// Number of keys handed out since the last HeadlessSetKeys.
int HeadlessKeysRead();
// Makes DisplayDetect report that no display is there.
void HeadlessSetDetectFails(bool fails);
// Called once when the key list is used up, with the screen shown at that read.
void HeadlessSetOnKeysUsedUp(void (*callback)());
// Called at every key read, before the key is handed out.
void HeadlessSetOnKeyRead(void (*callback)());
// Called at every DisplayPresent, with the screen that would be shown then.
void HeadlessSetOnPresent(void (*callback)());
// The window's title as the window would show it now.
const char* HeadlessTitleText();
// The ms after which the wake last asked for (DisplayWakeAfter) would come; -1 when none is asked.
int HeadlessWakeAskedMs();
// Calls the wake asked for, as the window does once its time has passed, and forgets it.
void HeadlessRunWake();
