// Helpers shared by the tests: pixel regions of the graphics screen as text.
#pragma once
#include <string>

// The absolute pixels left..right, top..bottom of the graphics screen, one hex
// digit a pixel, one line a row, each line ending in '\n'.
std::string PixelRegion(int left, int top, int right, int bottom);
// Number of pixels of the graphics screen not equal to 0.
long CountSetPixels();
// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);
