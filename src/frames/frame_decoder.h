#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace frames {

// Every frame is 512 x 384 pixels.
inline constexpr int kFrameWidth = 512;
inline constexpr int kFrameHeight = 384;

// A decoded frame: 512 x 384 pixels, 32 bits each as 0x00RRGGBB in native byte order.
struct DecodedFrame {
    std::vector<std::uint32_t> pixels;
};

// Decodes frame `index` (0..23) from its JPEG bytes, into the memory of `reuse` when it has
// room; throws common::Failure naming the frame when the bytes do not decode or the picture
// is not 512 x 384.
DecodedFrame decode_frame(int index, std::span<const unsigned char> jpeg, DecodedFrame reuse = {});

}  // namespace frames
