// Reads the marker structure of a JPEG stream: which segments it has and what its headers say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace frames_test {

// One entry per component of the frame header, in header order; h and v are its horizontal and
// vertical sampling factors, taken from the high and low nibble of one byte.
struct Component {
    int id = 0;
    int h = 0;
    int v = 0;
};

struct JfifHeader {
    bool present = false;
    int major = 0;
    int minor = 0;
    // units and the thumbnail sizes stay at -1 unless a JFIF APP0 segment is read, so a missing
    // header is distinguishable from a zero field.
    int units = -1;
    int x_density = 0;
    int y_density = 0;
    int thumb_width = -1;
    int thumb_height = -1;
};

struct JpegLayout {
    // Holds the last frame header seen; frame_markers counts them, and components keeps growing
    // with each one.
    int frame_marker = 0;  // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
    int frame_markers = 0;
    int precision = 0;
    int width = 0;
    int height = 0;
    std::vector<Component> components;
    JfifHeader jfif;
    std::vector<int> app_markers;  // every APPn marker in order, 0xE0..0xEF
    int scans = 0;
    int interleaved_scans = 0;  // scans that carry all frame components
    bool has_restart_interval = false;
    bool has_restart_markers = false;
    bool ends_with_eoi = false;
};

// Walks the segments from SOI to EOI and throws std::runtime_error at the first structural problem
// rather than returning a partial layout.
inline JpegLayout parse_jpeg_layout(const std::vector<std::uint8_t>& b) {
    auto fail = [](const std::string& what) {
        throw std::runtime_error("bad JPEG stream: " + what);
    };
    auto u16 = [&](std::size_t at) -> int {
        // Needs both bytes inside the stream, so a length read at the last byte fails.
        if (at + 1 >= b.size())
            fail("segment runs past the end");
        return b[at] << 8 | b[at + 1];
    };
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        fail("no SOI marker at the start");

    JpegLayout layout;
    std::size_t pos = 2;
    while (pos < b.size()) {
        if (b[pos] != 0xFF)
            fail("expected a marker at offset " + std::to_string(pos));
        // Consecutive 0xFF bytes before a marker code are fill and are skipped.
        while (pos < b.size() && b[pos] == 0xFF)
            ++pos;  // fill bytes
        if (pos >= b.size())
            fail("marker cut off");
        const int marker = b[pos++];
        if (marker == 0xD9) {
            // Trailing bytes after EOI leave ends_with_eoi false; nothing after EOI is read.
            layout.ends_with_eoi = pos == b.size();
            return layout;
        }
        // The length counts its own two bytes, so the body starts at pos + 2 and the segment ends
        // at pos + length.
        const int length = u16(pos);
        if (length < 2 || pos + static_cast<std::size_t>(length) > b.size())
            fail("segment length out of range");
        const std::size_t body = pos + 2;
        const std::size_t end = pos + static_cast<std::size_t>(length);

        if (marker >= 0xE0 && marker <= 0xEF) {
            layout.app_markers.push_back(marker);
            // 16 is the smallest APP0 holding "JFIF\0", the version, units, two 16-bit densities
            // and two thumbnail bytes.
            const bool jfif = marker == 0xE0 && length >= 16 && b[body] == 'J' &&
                              b[body + 1] == 'F' && b[body + 2] == 'I' && b[body + 3] == 'F' &&
                              b[body + 4] == 0;
            if (jfif) {
                layout.jfif = {true,          b[body + 5],    b[body + 6],  b[body + 7],
                               u16(body + 8), u16(body + 10), b[body + 12], b[body + 13]};
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC) {
            ++layout.frame_markers;
            layout.frame_marker = marker;
            layout.precision = b[body];
            layout.height = u16(body + 1);
            layout.width = u16(body + 3);
            const int count = b[body + 5];
            if (body + 6 + static_cast<std::size_t>(count) * 3 > end)
                fail("frame header too short");
            for (int c = 0; c < count; ++c) {
                const std::size_t at = body + 6 + static_cast<std::size_t>(c) * 3;
                layout.components.push_back({b[at], b[at + 1] >> 4, b[at + 1] & 0x0F});
            }
        } else if (marker == 0xDD) {
            layout.has_restart_interval = true;
        } else if (marker == 0xDA) {
            ++layout.scans;
            // The first scan-header byte is its component count; it counts as interleaved when it
            // equals the frame's count.
            if (!layout.components.empty() && std::size_t{b[body]} == layout.components.size())
                ++layout.interleaved_scans;
            // Skip the entropy-coded data: it ends at the first marker that is neither a stuffed
            // 0x00 nor RSTn.
            pos = end;
            while (pos + 1 < b.size()) {
                // 0xFF00 is stuffing and 0xFFFF fill; RST0..RST7 stay inside the data, and any
                // other marker stops here with pos on its 0xFF for the outer loop.
                if (b[pos] == 0xFF && b[pos + 1] != 0x00 && b[pos + 1] != 0xFF) {
                    if (b[pos + 1] >= 0xD0 && b[pos + 1] <= 0xD7) {
                        layout.has_restart_markers = true;
                    } else {
                        break;
                    }
                }
                ++pos;
            }
            continue;
        }
        pos = end;
    }
    // Reached when the bytes run out, as with a stream cut two bytes short of its end.
    fail("no EOI marker");
    return layout;
}

}  // namespace frames_test
