#pragma once

// The 24 built-in frames, decoded the way the program decodes them, and the matching of a
// picture read back from the screen against them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace window_test {

class FrameCatalog {
public:
    static constexpr int kVisibleWidth = 508;
    static constexpr int kVisibleHeight = 382;

    static const FrameCatalog& built_in();

    // The visible part of frame `index` (its left 508 columns and top 382 rows).
    const std::vector<std::uint32_t>& visible(int index) const {
        return visible_[static_cast<std::size_t>(index)];
    }

    struct Match {
        int frame = -1;       // the nearest frame
        double best = 1.0;    // share of sampled pixels that differ from it
        double second = 1.0;  // the same for the next nearest frame
    };
    Match nearest(const std::vector<std::uint32_t>& picture) const;
    // The frame a captured picture area shows: the nearest frame, when it matches nearly
    // exactly and every other frame clearly worse; nothing otherwise.
    std::optional<int> identify(const std::vector<std::uint32_t>& picture) const;

    // Share of sampled pixels that differ between two frames (for calibration and reports).
    double distance(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                    double give_up_above = 1.0) const;

private:
    FrameCatalog();
    std::vector<std::vector<std::uint32_t>> visible_;
};

// Counts the pixels of `a` and `b` whose channels differ by more than `tolerance`.
std::size_t differing_pixels(const std::vector<std::uint32_t>& a,
                             const std::vector<std::uint32_t>& b, int tolerance);

}  // namespace window_test
