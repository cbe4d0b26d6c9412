#pragma once

#include <cstdint>

#include "display/frame_store.h"
#include "display/x11/client_area.h"
#include "player/window.h"

namespace display::x11 {

inline constexpr std::uint32_t kFrameCount = player::kFrameCount;

// Frames drawn into the picture area of the window, wherever they are kept: what every way of
// keeping them shares.
class WindowFrames : public FrameStore {
public:
    explicit WindowFrames(ClientArea& area) : area_(area) {}

    void show(std::uint32_t index) final;
    void repaint(std::uint32_t index, bool resized) final;

    // Paints the whole client area with the frame shown last, if any.
    void paint_window();

protected:
    // Throws common::Failure unless frame `index` is a 512 x 384 frame not kept yet.
    void check_new(std::uint32_t index, const frames::DecodedFrame& frame) const;
    // Draws held frame `index`'s visible part into the picture's inner area.
    virtual void draw(std::uint32_t index) = 0;

    ClientArea& area_;

private:
    std::uint32_t shown_ = kFrameCount;  // none yet
};

}  // namespace display::x11
