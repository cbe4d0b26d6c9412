#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/x11/window_frames.h"
#include "display/x11/x11_handles.h"

namespace display::x11 {

// Frames kept in the program's memory where the X server does not take them as decoded (another
// depth or pixel layout): each once, its visible part already in the server's pixel format, and
// sent to the window whenever it is shown.
class ImageFrames final : public WindowFrames {
public:
    explicit ImageFrames(ClientArea& area) : WindowFrames(area) {}

    void keep(std::uint32_t index, frames::DecodedFrame& frame) override;
    bool holds(std::uint32_t index) const override;

private:
    void draw(std::uint32_t index) override;

    struct Kept {
        // The server's pixels, row after row; 32-bit words only for their alignment.
        std::vector<std::uint32_t> pixels;
        LentImage image;  // describes `pixels`
    };
    // Empty for a frame not loaded yet.
    std::array<Kept, kFrameCount> frames_;
};

}  // namespace display::x11
