// The icon the window backend (platform/window_sdl.cpp) gives its window.
// Each build links one definition: the pixels generated from the project's
// icon (packaging/make_window_icon.cpp), or an empty icon
// (platform/window_icon_none.cpp) when the build could not render it.
#pragma once

#include <cstdint>

// ---- Records ------------------------------------------------------------

// An icon's pixels.
struct WindowIconImage {
    int Width;             // pixels, 0 when the build has no icon
    int Height;            // pixels, 0 when the build has no icon
    const uint32_t* Argb;  // Width * Height pixels 0xAARRGGBB, rows top down, alpha not premultiplied; none
};

// ---- State --------------------------------------------------------------

extern const WindowIconImage WindowIcon;
