/*
 * Builds the catalog of built-in frames the harness compares pictures with, and the matching
 * against it. Each decoded frame is cropped to its visible top-left 508 x 382 pixels with the top
 * byte of each pixel cleared, and kept for the life of the process in built_in's static. distance
 * samples every third pixel of every third row and counts those with any channel off by more than
 * kChannelTolerance. nearest keeps the two lowest distances, and identify accepts the nearest only
 * when it is near zero and clearly apart from the runner-up.
 */
#include "frame_catalog.h"

#include <algorithm>
#include <cstdlib>

#include "frames/embedded_frames.h"
#include "frames/frame_decoder.h"
#include "frames/frame_set_decoder.h"

namespace window_test {

namespace {

constexpr int kSampleStep = 3;  // every third pixel of every third row
// A 16-bit screen keeps 5 or 6 bits of each channel: up to 7 levels off in 8 bits.
constexpr int kChannelTolerance = 12;

// Compares only the three low bytes of each value; the top byte never counts. E.g. 0x102030 and
// 0x10202F differ by 1 in one channel, so only a tolerance of 0 reports them.
bool differs(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFFu);
        const int cb = static_cast<int>((b >> shift) & 0xFFu);
        if (std::abs(ca - cb) > tolerance) {
            return true;
        }
    }
    return false;
}

}  // namespace

FrameCatalog::FrameCatalog() {
    const std::vector<frames::DecodedFrame> frames =
        frames::decode_frames(frames::embedded_frames(), 2);
    for (const frames::DecodedFrame& frame : frames) {
        std::vector<std::uint32_t> crop;
        crop.reserve(static_cast<std::size_t>(kVisibleWidth * kVisibleHeight));
        for (int row = 0; row < kVisibleHeight; ++row) {
            // Decoded rows lie 512 pixels apart; only the first kVisibleWidth pixels of each of
            // the first kVisibleHeight rows are kept.
            const auto* line = frame.pixels.data() + static_cast<std::ptrdiff_t>(row) * 512;
            for (int col = 0; col < kVisibleWidth; ++col) {
                crop.push_back(line[col] & 0xFFFFFFu);
            }
        }
        visible_.push_back(std::move(crop));
    }
}

const FrameCatalog& FrameCatalog::built_in() {
    static const FrameCatalog catalog;
    return catalog;
}

double FrameCatalog::distance(const std::vector<std::uint32_t>& a,
                              const std::vector<std::uint32_t>& b, double give_up_above) const {
    // Pictures of different sizes, or empty ones, count as wholly different.
    if (a.size() != b.size() || a.empty()) {
        return 1.0;
    }
    // The sample count rounds up in each direction: 128 rows times 170 columns gives 21760
    // samples.
    const std::size_t samples =
        static_cast<std::size_t>(((kVisibleHeight + kSampleStep - 1) / kSampleStep) *
                                 ((kVisibleWidth + kSampleStep - 1) / kSampleStep));
    // Checked after each sampled row: once the count passes this share, the result can only end
    // above it. E.g. give_up_above 0.01 stops after more than 217 differing samples.
    const auto give_up = static_cast<std::size_t>(give_up_above * static_cast<double>(samples));
    std::size_t different = 0;
    for (int row = 0; row < kVisibleHeight; row += kSampleStep) {
        const std::size_t base = static_cast<std::size_t>(row) * kVisibleWidth;
        for (int col = 0; col < kVisibleWidth; col += kSampleStep) {
            const std::size_t i = base + static_cast<std::size_t>(col);
            if (differs(a[i], b[i], kChannelTolerance)) {
                ++different;
            }
        }
        if (different > give_up) {
            break;
        }
    }
    return static_cast<double>(different) / static_cast<double>(samples);
}

FrameCatalog::Match FrameCatalog::nearest(const std::vector<std::uint32_t>& picture) const {
    Match match;
    for (int f = 0; f < static_cast<int>(visible_.size()); ++f) {
        // The current runner-up is the cut-off, so a frame that already loses to it may come back
        // with a partial count that is still above it.
        const double d = distance(picture, visible(f), match.second);
        if (d < match.best) {
            match.second = match.best;
            match.best = d;
            match.frame = f;
        } else if (d < match.second) {
            match.second = d;
        }
    }
    return match;
}

std::optional<int> FrameCatalog::identify(const std::vector<std::uint32_t>& picture) const {
    // With 21760 samples, the nearest frame may differ in at most 43 samples (0.002). The
    // runner-up must differ in at least 218 samples (0.01) and in five times as many as the
    // nearest.
    const Match match = nearest(picture);
    // Within the channel tolerance the pixels match exactly; the slack only allows a few stray
    // pixels. Every other frame must be far worse, so that two frames can never be confused.
    if (match.frame >= 0 && match.best <= 0.002 && match.second >= 0.01 &&
        match.second >= 5 * match.best) {
        return match.frame;
    }
    return std::nullopt;
}

std::size_t differing_pixels(const std::vector<std::uint32_t>& a,
                             const std::vector<std::uint32_t>& b, int tolerance) {
    if (a.size() != b.size()) {
        // A size mismatch counts as the larger size wholly different, so it never returns 0.
        return std::max(a.size(), b.size());
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (differs(a[i], b[i], tolerance)) {
            ++count;
        }
    }
    return count;
}

}  // namespace window_test
