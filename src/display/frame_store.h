#pragma once

#include <cstdint>

#include "frames/frame_decoder.h"

namespace display {

// Where a backend keeps the 24 frames and how one of them reaches the picture area.
class FrameStore {
public:
    virtual ~FrameStore() = default;

    // Takes frame `index` as it loads, and may take its pixels away: kept where showing it
    // costs least, and only there.
    virtual void keep(std::uint32_t index, frames::DecodedFrame& frame) = 0;
    virtual bool holds(std::uint32_t index) const = 0;

    // Shows frame `index` in the picture's inner area.
    virtual void show(std::uint32_t index) = 0;

    // Puts the whole window on screen again with frame `index` in its picture area (none yet
    // when it is not held), after the window was exposed or, when `resized`, resized.
    virtual void repaint(std::uint32_t index, bool resized) = 0;
};

}  // namespace display
