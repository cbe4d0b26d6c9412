#pragma once

#include <cstdint>
#include <vector>

namespace display {

// The window icon built into the program: the engine picture of the menu entry's icon, 48 x 48
// pixels, each 0xAARRGGBB (opaque), row by row from the top-left.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// Reads the built-in icon. Throws common::Failure when it does not read.
WindowIcon load_window_icon();

}  // namespace display
