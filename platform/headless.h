// Controls of the headless screen: the keys it hands out and the PNG it writes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// Key codes as HeadlessSetKeys takes them: the PC key codes of platform/keys.h,
// an ordinary key as its character, a function or cursor key as 256 times its scan code.
void HeadlessSetKeys(const std::vector<int>& keys);
// Number of keys handed out since the last HeadlessSetKeys.
int HeadlessKeysRead();
// Makes DisplayDetect report that no display is there.
void HeadlessSetDetectFails(bool fails);
// Writes pixels (palette indices) as a 640x480 indexed-colour PNG; false when the file cannot be written.
bool WriteIndexedPng(const char* path, const uint8_t pixels[480][640]);
// Writes the same PNG to an open stream and flushes it; false when a write or the flush failed.
bool WriteIndexedPngStream(FILE* stream, const uint8_t pixels[480][640]);
// Called once when the key list is used up, with the screen shown at that read.
void HeadlessSetOnKeysUsedUp(void (*callback)());
// Called at every key read, before the key is handed out.
void HeadlessSetOnKeyRead(void (*callback)());
// Called at every DisplayPresent, with the screen that would be shown then.
void HeadlessSetOnPresent(void (*callback)());
