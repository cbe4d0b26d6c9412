#pragma once

#include <span>

namespace frames {

// The JPEG bytes of frames 0..23, built into the program.
std::span<const std::span<const unsigned char>> embedded_frames();

}  // namespace frames
