#pragma once

#include <array>

#include "display/x11/window_frames.h"
#include "display/x11/x11_handles.h"

namespace display::x11 {

// Frames kept in the X server as they load, where the server takes them as decoded (depth 24,
// 32 bits a pixel in the machine's byte order): the program keeps no copy of them, and showing
// one sends no pixels.
class ServerFrames final : public WindowFrames {
public:
    // `area`'s format must take decoded pixels.
    explicit ServerFrames(ClientArea& area) : WindowFrames(area) {}

    void keep(std::uint32_t index, frames::DecodedFrame& frame) override;
    bool holds(std::uint32_t index) const override;

private:
    void draw(std::uint32_t index) override;

    // The visible part of each frame; empty for a frame not loaded yet.
    std::array<PixmapHandle, kFrameCount> pixmaps_;
};

}  // namespace display::x11
