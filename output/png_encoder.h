// The one PNG encoder of the system: a 640x480 screen of palette indices
// written as a PNG of 4-bit indices with the screen's 16 colours, the same
// bytes libpng's simplified writer gives for that picture and colour map.
// Rests on libpng and the screen's size and palette (platform/screen.h).
#pragma once
#include <cstdint>
#include <cstdio>

// ---- Operations ---------------------------------------------------------

// Writes the pixels (palette indices) to an open stream as the 640x480 indexed-colour PNG and
// flushes it; false, with nothing said on standard error, when a write or the flush failed.
bool WriteIndexedPngStream(FILE* stream, const uint8_t pixels[480][640]);
// Writes the same PNG as the file at path, made or emptied; false when it cannot be written,
// and then no file is left at path.
bool WriteIndexedPng(const char* path, const uint8_t pixels[480][640]);
