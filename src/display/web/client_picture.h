#pragma once

#include <cstdint>
#include <vector>

#include "frames/frame_decoder.h"

namespace display::web {

// What the canvas shows for a frame: the desktop window's client area, 512 x 384, with the
// picture area's border and the frame unscaled in its inner area, as RGBA bytes (the canvas's
// own order), row by row.
std::vector<std::uint8_t> client_picture(const frames::DecodedFrame& frame);

}  // namespace display::web
