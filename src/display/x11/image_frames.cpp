#include "display/x11/image_frames.h"

#include <cstddef>
#include <string>

#include "common/failure.h"
#include "display/picture_geometry.h"

namespace display::x11 {

void ImageFrames::keep(std::uint32_t index, frames::DecodedFrame& frame) {
    check_new(index, frame);
    const PixelFormat& format = area_.format();
    const int row_bytes = kVisibleFrameWidth * format.bytes_per_pixel();
    const std::uint32_t* decoded = frame.pixels.data();
    std::vector<std::uint32_t> pixels;
    if (format.bytes_per_pixel() == 4) {
        // Converted where they lie: the frame's memory becomes the kept copy.
        pixels = std::move(frame.pixels);
    } else {
        // Fewer bytes than decoded: a buffer of their own, and the frame's memory goes back
        // to the loader for the next frame.
        pixels.resize((static_cast<std::size_t>(row_bytes) * kVisibleFrameHeight + 3) / 4);
    }
    auto* out = reinterpret_cast<unsigned char*>(pixels.data());
    // Row by row from the top: each converted row lies at or before its decoded place.
    for (std::ptrdiff_t row = 0; row < kVisibleFrameHeight; ++row) {
        format.convert(decoded + row * kFrameWidth, kVisibleFrameWidth, out + row * row_bytes);
    }

    Display* display = area_.display();
    LentImage image(XCreateImage(display, area_.visual(), static_cast<unsigned>(format.depth()),
                                 ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                 kVisibleFrameWidth, kVisibleFrameHeight, 32, row_bytes));
    if (!image) {
        throw common::Failure("cannot convert frame " + std::to_string(index) +
                              " to the X server's pixels");
    }
    frames_[index] = {std::move(pixels), std::move(image)};
}

bool ImageFrames::holds(std::uint32_t index) const {
    return index < frames_.size() && static_cast<bool>(frames_[index].image);
}

void ImageFrames::draw(std::uint32_t index) {
    XPutImage(area_.display(), area_.window(), area_.gc(), frames_[index].image.get(), 0, 0,
              kInnerLeft, kInnerTop, kVisibleFrameWidth, kVisibleFrameHeight);
}

}  // namespace display::x11
