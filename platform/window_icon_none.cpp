// The window's icon of a build that could not render the project's icon
// (no rsvg-convert when it was configured): none, and the window keeps the
// one the desktop gives it. Rests on platform/window_icon.h.
#include "platform/window_icon.h"

// ---- State --------------------------------------------------------------

extern const WindowIconImage WindowIcon = {0, 0, nullptr};
