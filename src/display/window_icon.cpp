/*
 * Parses the first embedded icon as a BMP file. It reads the header fields it needs and accepts
 * only uncompressed 24-bit images of up to 256 pixels a side. It then checks that the pixel rows
 * fit in the file and flips the bottom-up BGR rows into top-down opaque ARGB words.
 */
#include "display/window_icon.h"

#include <cstddef>
#include <span>

#include "common/failure.h"

namespace display {

// Generated from assets/icons/engine-cycle-48.bmp at build time.
std::span<const std::span<const unsigned char>> embedded_icon();

namespace {

// Little-endian whole numbers of a bitmap file's headers.
std::uint32_t read_le(std::span<const unsigned char> bytes, std::size_t at, std::size_t size) {
    // Any field that would end past the buffer throws rather than being read.
    if (at + size > bytes.size()) {
        throw common::Failure("the window icon does not load: its headers are cut short");
    }
    std::uint32_t value = 0;
    // Walks from the last byte to the first so that the first byte ends up lowest: bytes 0x36 0x00
    // 0x00 0x00 read as 54.
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

}  // namespace

WindowIcon load_window_icon() {
    const std::span<const unsigned char> bytes = embedded_icon().front();
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        throw common::Failure("the window icon does not load: it is no bitmap file");
    }
    // These are fixed offsets of the BMP file and info headers: pixel-data offset, width, height,
    // bits per pixel and compression.
    const std::uint32_t pixels_at = read_le(bytes, 10, 4);
    const auto width = static_cast<std::int32_t>(read_le(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(read_le(bytes, 22, 4));
    const std::uint32_t bits = read_le(bytes, 28, 2);
    const std::uint32_t compression = read_le(bytes, 30, 4);
    // The icon is built as plain 24-bit rows, stored bottom-up.
    if (bits != 24 || compression != 0 || width <= 0 || width > 256 || height <= 0 ||
        height > 256) {
        throw common::Failure(
            "the window icon does not load: it is no uncompressed 24-bit "
            "bitmap of at most 256 x 256 pixels");
    }
    // Each row is padded to a multiple of 4 bytes: 48 pixels give 144 bytes, and 10 pixels give
    // (30 + 3) / 4 * 4 = 32.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (pixels_at + row_bytes * static_cast<std::size_t>(height) > bytes.size()) {
        throw common::Failure("the window icon does not load: its pixels are cut short");
    }
    WindowIcon icon{width, height, {}};
    icon.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        // Output row 0 is the file's last stored row, since the rows run bottom-up.
        const std::size_t row = pixels_at + row_bytes * static_cast<std::size_t>(height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * 3;
            // Each pixel is stored blue, green, red; the bytes are reordered into 0xFFRRGGBB with
            // full alpha.
            icon.argb.push_back(0xFF000000u | std::uint32_t{bytes[at + 2]} << 16 |
                                std::uint32_t{bytes[at + 1]} << 8 | bytes[at]);
        }
    }
    return icon;
}

}  // namespace display
