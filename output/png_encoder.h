// The one PNG encoder of the system: a 640x480 screen of palette indices
// written as a PNG of 4-bit indices with the screen's 16 colours, the same
// bytes libpng's simplified writer gives for that picture and colour map;
// or scaled by a whole factor, each pixel a square of that side.
// Rests on libpng and the screen's size and palette (platform/screen.h).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// ---- Constants ----------------------------------------------------------

constexpr int PngScaleMax = 8;  // the largest factor a screen is written scaled by

// ---- Operations ---------------------------------------------------------

// Writes the pixels (palette indices) to an open stream as the 640x480 indexed-colour PNG and
// flushes it; false, with nothing said on standard error, when a write or the flush failed.
bool WriteIndexedPngStream(FILE* stream, const uint8_t pixels[480][640]);
// Writes the PNG of the pixels scaled by scale (1 to PngScaleMax), each pixel a square of scale
// by scale, 640 * scale by 480 * scale pixels; at 1 the bytes of WriteIndexedPngStream. False as it.
bool WriteScaledIndexedPngStream(FILE* stream, const uint8_t pixels[480][640], int scale);
// The bytes of WriteIndexedPngStream's PNG, in bytes; false when they could not be made.
bool IndexedPngBytes(const uint8_t pixels[480][640], std::string* bytes);
// Writes the same PNG as the file at path, made or emptied; false when it cannot be written,
// and then no file is left at path.
bool WriteIndexedPng(const char* path, const uint8_t pixels[480][640]);
