/*
 * Works out how a TrueColor visual holds a pixel and turns 8-bit RGB into it. `of` takes the bytes
 * per pixel for the depth from the server's pixmap formats, and each channel's shift and width
 * from the visual's masks. `pixel` and `convert` then scale each 0–255 value to the channel's
 * maximum, rounding to nearest, and place it at its shift; `convert` writes the bytes in the
 * server's byte order.
 */
#include "display/x11/pixel_format.h"

#include <bit>

namespace display::x11 {

std::optional<PixelFormat> PixelFormat::of(Display* display, const Visual* visual, int depth) {
    if (visual->c_class != TrueColor) {
        return std::nullopt;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits_per_pixel = 0;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) {
            bits_per_pixel = formats[i].bits_per_pixel;
        }
    }
    XFree(formats);
    // Only 1 to 4 whole bytes fit convert's byte loop and a 32-bit word; a depth with no listed
    // format leaves 0 and is refused here too.
    if (bits_per_pixel % 8 != 0 || bits_per_pixel < 8 || bits_per_pixel > 32) {
        return std::nullopt;
    }
    PixelFormat format;
    format.depth_ = depth;
    format.bytes_per_pixel_ = bits_per_pixel / 8;
    format.lsb_first_ = ImageByteOrder(display) == LSBFirst;
    format.red_ = channel_of(visual->red_mask);
    format.green_ = channel_of(visual->green_mask);
    format.blue_ = channel_of(visual->blue_mask);
    return format;
}

PixelFormat::Channel PixelFormat::channel_of(unsigned long mask) {
    Channel channel;
    // A mask 0x00FF00 gives shift 8 and max 0xFF; a zero mask gives max 0, so that channel always
    // scales to 0.
    channel.shift = mask == 0 ? 0 : std::countr_zero(mask);
    channel.max = mask >> channel.shift;
    return channel;
}

bool PixelFormat::takes_decoded_pixels() const {
    const bool machine_lsb_first = std::endian::native == std::endian::little;
    return depth_ == 24 && bytes_per_pixel_ == 4 && lsb_first_ == machine_lsb_first &&
           red_.shift == 16 && red_.max == 0xFF && green_.shift == 8 && green_.max == 0xFF &&
           blue_.shift == 0 && blue_.max == 0xFF;
}

unsigned long PixelFormat::pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    return scaled(r, red_) | scaled(g, green_) | scaled(b, blue_);
}

void PixelFormat::convert(const std::uint32_t* in, int count, unsigned char* out) const {
    const int bytes = bytes_per_pixel_;
    for (int i = 0; i < count; ++i) {
        // Read before writing: `out` may be `in`.
        const std::uint32_t rgb = in[i];
        const unsigned long value = scaled((rgb >> 16) & 0xFF, red_) |
                                    scaled((rgb >> 8) & 0xFF, green_) | scaled(rgb & 0xFF, blue_);
        unsigned char* bytes_out = out + static_cast<std::ptrdiff_t>(i) * bytes;
        for (int b = 0; b < bytes; ++b) {
            const int shift = 8 * (lsb_first_ ? b : bytes - 1 - b);
            bytes_out[b] = static_cast<unsigned char>(value >> shift);
        }
    }
}

}  // namespace display::x11
