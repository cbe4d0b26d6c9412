/*
 * Keeps each decoded frame as a pixmap in the X server and copies it into the window on demand.
 * keep validates the frame through check_new, packs its visible rows at the front of the frame's
 * own buffer, and wraps them in an image that only borrows those pixels. It then uploads them into
 * a new pixmap stored by index. holds reports whether that slot is filled, and draw copies it into
 * the picture area. keep rewrites the caller's frame buffer in place.
 */
#include "display/x11/server_frames.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "common/failure.h"
#include "display/picture_geometry.h"

namespace display::x11 {

void ServerFrames::keep(std::uint32_t index, frames::DecodedFrame& frame) {
    check_new(index, frame);
    Display* display = area_.display();
    const int depth = area_.format().depth();
    // Rows of the visible part back to back: Xlib sends such an image straight from its
    // pixels, where a part of a wider one goes through a buffer the connection keeps for good.
    std::uint32_t* pixels = frame.pixels.data();
    // Row 0 is already in place. memmove is needed because a row's new place can overlap its old
    // one.
    for (std::ptrdiff_t row = 1; row < kVisibleFrameHeight; ++row) {
        std::memmove(pixels + row * kVisibleFrameWidth, pixels + row * kFrameWidth,
                     kVisibleFrameWidth * sizeof(std::uint32_t));
    }
    // The 32 bits per pixel and the row stride of kVisibleFrameWidth * 4 bytes describe the packed
    // rows, not the full frame width.
    const LentImage image(XCreateImage(display, area_.visual(), static_cast<unsigned>(depth),
                                       ZPixmap, 0, reinterpret_cast<char*>(pixels),
                                       kVisibleFrameWidth, kVisibleFrameHeight, 32,
                                       kVisibleFrameWidth * 4));
    if (!image) {
        throw common::Failure("cannot hand frame " + std::to_string(index) + " to the X server");
    }
    PixmapHandle pixmap(display, XCreatePixmap(display, area_.window(), kVisibleFrameWidth,
                                               kVisibleFrameHeight, static_cast<unsigned>(depth)));
    XPutImage(display, pixmap.get(), area_.gc(), image.get(), 0, 0, 0, 0, kVisibleFrameWidth,
              kVisibleFrameHeight);
    // On return, the image is destroyed but the frame keeps its pixels.
    pixmaps_[index] = std::move(pixmap);
}

bool ServerFrames::holds(std::uint32_t index) const {
    return index < pixmaps_.size() && static_cast<bool>(pixmaps_[index]);
}

// No index check: WindowFrames calls this only after holds(index) is true.
void ServerFrames::draw(std::uint32_t index) {
    // No flush here: show flushes and repaint syncs after drawing.
    XCopyArea(area_.display(), pixmaps_[index].get(), area_.window(), area_.gc(), 0, 0,
              kVisibleFrameWidth, kVisibleFrameHeight, kInnerLeft, kInnerTop);
}

}  // namespace display::x11
