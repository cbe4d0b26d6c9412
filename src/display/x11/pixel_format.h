#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace display::x11 {

// How the X server's windows of one visual hold a colour: each channel in the bits of its mask,
// each pixel in a whole number of bytes, in the server's byte order.
class PixelFormat {
public:
    // The format of `visual` at `depth`; nothing when its colours are not fixed in the pixel
    // (colour maps a program would have to fill) or its pixels are not whole bytes.
    static std::optional<PixelFormat> of(Display* display, const Visual* visual, int depth);

    int depth() const { return depth_; }
    int bytes_per_pixel() const { return bytes_per_pixel_; }
    // True when a decoded frame's pixels, 0x00RRGGBB in the machine's byte order, are already
    // this format's at depth 24.
    bool takes_decoded_pixels() const;

    unsigned long pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    // Writes `count` pixels 0x00RRGGBB from `in` as this format's to `out`, which may be `in`
    // itself when pixels take at most 4 bytes.
    void convert(const std::uint32_t* in, int count, unsigned char* out) const;

private:
    struct Channel {
        int shift = 0;
        unsigned long max = 0;  // the mask shifted down
    };
    static Channel channel_of(unsigned long mask);
    static unsigned long scaled(std::uint32_t value, const Channel& channel) {
        return (value * channel.max + 127) / 255 << channel.shift;
    }

    int depth_ = 0;
    int bytes_per_pixel_ = 0;
    bool lsb_first_ = true;
    Channel red_, green_, blue_;
};

}  // namespace display::x11
