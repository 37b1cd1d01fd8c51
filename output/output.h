// What output/ holds: the one PNG encoder (png_encoder.h: a screen of palette
// indices to PNG bytes on a stream or a file) and, apart from it and knowing
// nothing of PNG, the file replaced whole by a rename (atomic_file.h: the
// temporary beside the target, synced, renamed over it, never left behind)
// and the new file under the first free numbered name (new_file.h: never
// replacing one that is there).
// The library curview_output rests on the screen's size and palette
// (platform/screen.h), libpng and the POSIX file and signal calls; the
// platform below it writes no files of its own.
#pragma once
#include "output/atomic_file.h"
#include "output/new_file.h"
#include "output/png_encoder.h"
