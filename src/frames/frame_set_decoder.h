#pragma once

#include <span>
#include <vector>

#include "frames/frame_decoder.h"

namespace frames {

// Decodes every frame, spread over `threads` threads; throws like decode_frame.
std::vector<DecodedFrame> decode_frames(std::span<const std::span<const unsigned char>> jpegs,
                                        unsigned threads);

}  // namespace frames
