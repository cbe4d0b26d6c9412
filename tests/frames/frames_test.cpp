// Checks the committed engine frames: their JPEG/JFIF encoding, and that together they form one
// closed crank cycle in which only the large gears tell the two crank turns apart.

#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "jpeg_layout.h"

namespace {

using frames_test::JpegLayout;
using frames_test::parse_jpeg_layout;

constexpr int kFrames = 24;
// One crank turn: the pistons repeat, the large gears do not.
constexpr int kCrankTurn = kFrames / 2;
constexpr int kWidth = 512;
constexpr int kHeight = 384;

// Where the two large gears are drawn: x 354..452, y 74..296 is the union over all i of the pixels
// that change by more than 24 levels between the renders of frames i and i+12, widened outwards to
// whole 16-pixel JPEG blocks and one more block on the left, where the lower gear's teeth end right
// at a block edge, so block and chroma-upsampling spill from the gears stays inside.
struct Rect {
    int left, top, right, bottom;  // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Rect kLargeGears{336, 64, 464, 304};

std::string frame_path(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame%02d.jpg", index);
    return std::string(FRAMES_DIR) + name;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Image {
    int width = 0;
    int height = 0;
    int subsampling = -1;
    std::vector<std::uint8_t> rgb;
};

Image decode(const std::vector<std::uint8_t>& jpeg) {
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    if (!handle)
        throw std::runtime_error("cannot start the JPEG decoder");
    Image image;
    int colorspace = 0;
    unsigned char* data = const_cast<unsigned char*>(jpeg.data());
    const auto size = static_cast<unsigned long>(jpeg.size());
    if (tjDecompressHeader3(handle.get(), data, size, &image.width, &image.height,
                            &image.subsampling, &colorspace) != 0) {
        throw std::runtime_error(std::string("cannot read JPEG header: ") +
                                 tjGetErrorStr2(handle.get()));
    }
    image.rgb.resize(static_cast<std::size_t>(image.width) *
                     static_cast<std::size_t>(image.height) * 3);
    if (tjDecompress2(handle.get(), data, size, image.rgb.data(), image.width, 0, image.height,
                      TJPF_RGB, TJFLAG_ACCURATEDCT) != 0) {
        throw std::runtime_error(std::string("cannot decode JPEG: ") +
                                 tjGetErrorStr2(handle.get()));
    }
    return image;
}

// Decoded frames are shared by all cycle tests; decoding them once keeps the suite quick.
const std::vector<Image>& frames() {
    static const std::vector<Image> all = [] {
        std::vector<Image> images;
        for (int i = 0; i < kFrames; ++i)
            images.push_back(decode(read_bytes(frame_path(i))));
        return images;
    }();
    return all;
}

struct Difference {
    double inside = 0;   // mean absolute sample difference inside the large-gear rectangle
    double outside = 0;  // and outside it
    double whole = 0;
    double outside_strong_share =
        0;  // share of outside pixels with any channel off by more than 24
};

Difference compare(const Image& a, const Image& b) {
    double inside_sum = 0, outside_sum = 0;
    long inside_n = 0, outside_n = 0, strong = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                 static_cast<std::size_t>(x)) *
                3;
            int pixel = 0, worst = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                const int d = std::abs(a.rgb[at + c] - b.rgb[at + c]);
                pixel += d;
                worst = std::max(worst, d);
            }
            if (kLargeGears.contains(x, y)) {
                inside_sum += pixel;
                ++inside_n;
            } else {
                outside_sum += pixel;
                ++outside_n;
                if (worst > 24)
                    ++strong;
            }
        }
    }
    Difference d;
    d.inside = inside_sum / (3.0 * static_cast<double>(inside_n));
    d.outside = outside_sum / (3.0 * static_cast<double>(outside_n));
    d.whole = (inside_sum + outside_sum) / (3.0 * static_cast<double>(inside_n + outside_n));
    d.outside_strong_share = static_cast<double>(strong) / static_cast<double>(outside_n);
    return d;
}

// Mean absolute difference between consecutive frames, step i going from frame i to frame i+1 (23
// wraps to 0).
std::vector<double> steps(const std::vector<const Image*>& order) {
    std::vector<double> result;
    for (std::size_t i = 0; i < order.size(); ++i)
        result.push_back(compare(*order[i], *order[(i + 1) % order.size()]).whole);
    return result;
}

// Index of the worst mismatch between step i and step i+12, as a ratio to their mean; the crank is
// in the same place for both steps, so only the gears' half-turn (a small area) may make them
// differ.
double worst_mismatch_one_turn_apart(const std::vector<double>& s) {
    double worst = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double a = s[i], b = s[(i + static_cast<std::size_t>(kCrankTurn)) % s.size()];
        worst = std::max(worst, std::abs(a - b) / ((a + b) / 2));
    }
    return worst;
}

std::vector<const Image*> in_order() {
    std::vector<const Image*> order;
    for (const Image& image : frames())
        order.push_back(&image);
    return order;
}

// ---------------------------------------------------------------- encoding of every frame

class FrameEncoding : public testing::TestWithParam<int> {};

TEST_P(FrameEncoding, IsBaselineJfif96DpiYCbCr420InOneScan) {
    const std::vector<std::uint8_t> bytes = read_bytes(frame_path(GetParam()));
    const JpegLayout layout = parse_jpeg_layout(bytes);

    EXPECT_EQ(layout.frame_markers, 1);
    EXPECT_EQ(layout.frame_marker, 0xC0) << "not baseline sequential";
    EXPECT_EQ(layout.precision, 8);
    EXPECT_EQ(layout.width, kWidth);
    EXPECT_EQ(layout.height, kHeight);
    ASSERT_EQ(layout.components.size(), 3u);
    const std::array<std::array<int, 2>, 3> sampling{{{2, 2}, {1, 1}, {1, 1}}};
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(layout.components[c].h, sampling[c][0]) << "component " << c;
        EXPECT_EQ(layout.components[c].v, sampling[c][1]) << "component " << c;
    }

    EXPECT_EQ(layout.scans, 1);
    EXPECT_EQ(layout.interleaved_scans, 1);
    EXPECT_FALSE(layout.has_restart_interval);
    EXPECT_FALSE(layout.has_restart_markers);
    EXPECT_TRUE(layout.ends_with_eoi);

    ASSERT_TRUE(layout.jfif.present);
    EXPECT_EQ(layout.app_markers, std::vector<int>{0xE0})
        << "only the JFIF APP0 segment is expected";
    EXPECT_EQ(layout.jfif.major, 1);
    EXPECT_EQ(layout.jfif.minor, 1);
    EXPECT_EQ(layout.jfif.units, 1) << "density not in dots per inch";
    EXPECT_EQ(layout.jfif.x_density, 96);
    EXPECT_EQ(layout.jfif.y_density, 96);
    EXPECT_EQ(layout.jfif.thumb_width, 0);
    EXPECT_EQ(layout.jfif.thumb_height, 0);

    // The decoder agrees on size and colour layout.
    const Image image = decode(bytes);
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    EXPECT_EQ(image.subsampling, TJSAMP_420);
}

INSTANTIATE_TEST_SUITE_P(AllFrames, FrameEncoding, testing::Range(0, kFrames),
                         [](const testing::TestParamInfo<int>& param_info) {
                             return "frame" + std::to_string(param_info.param);
                         });

// ---------------------------------------------------------------- the layout reader itself

// Encodes a small gradient with TurboJPEG, so the reader is checked against real encoder output.
std::vector<std::uint8_t> encode_fixture(int flags) {
    constexpr int w = 32, h = 24;
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i * 7 % 251);
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle.get(), rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_444, 90,
                    flags) != 0) {
        throw std::runtime_error(std::string("cannot encode fixture: ") +
                                 tjGetErrorStr2(handle.get()));
    }
    std::vector<std::uint8_t> jpeg(out, out + size);
    tjFree(out);
    return jpeg;
}

// Puts a DRI segment (restart every 4 blocks) right after the JFIF segment.
std::vector<std::uint8_t> with_restart_interval(std::vector<std::uint8_t> jpeg) {
    const std::size_t after_app0 = 4 + static_cast<std::size_t>(jpeg[4] << 8 | jpeg[5]);
    const std::array<std::uint8_t, 6> dri{0xFF, 0xDD, 0x00, 0x04, 0x00, 0x04};
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(after_app0), dri.begin(), dri.end());
    return jpeg;
}

TEST(JpegLayoutReader, TellsBaselineFromProgressiveAndSeesRestartIntervals) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> jpeg;
        int frame_marker;
        bool several_scans;
        bool restart_interval;
    };
    const std::vector<Case> cases{
        {"baseline", encode_fixture(0), 0xC0, false, false},
        {"progressive", encode_fixture(TJFLAG_PROGRESSIVE), 0xC2, true, false},
        {"baseline with DRI", with_restart_interval(encode_fixture(0)), 0xC0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegLayout layout = parse_jpeg_layout(c.jpeg);
        EXPECT_EQ(layout.frame_marker, c.frame_marker);
        EXPECT_EQ(layout.scans > 1, c.several_scans);
        EXPECT_GE(layout.scans, 1);
        EXPECT_EQ(layout.has_restart_interval, c.restart_interval);
        EXPECT_EQ(layout.width, 32);
        EXPECT_EQ(layout.height, 24);
        EXPECT_TRUE(layout.ends_with_eoi);
        // TurboJPEG writes JFIF 1.01 with a 1:1 aspect ratio and no unit, unlike the frames.
        EXPECT_TRUE(layout.jfif.present);
        EXPECT_EQ(layout.jfif.units, 0);
    }
}

TEST(JpegLayoutReader, RejectsTruncatedStreams) {
    const std::vector<std::uint8_t> jpeg = encode_fixture(0);
    for (std::size_t keep : {std::size_t{1}, std::size_t{11}, jpeg.size() - 2}) {
        SCOPED_TRACE(keep);
        EXPECT_THROW(parse_jpeg_layout(std::vector<std::uint8_t>(
                         jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(keep))),
                     std::runtime_error);
    }
}

// ---------------------------------------------------------------- the set as one crank cycle

// Consecutive frames differ most mid-stroke, where the pistons move fastest, and least near the
// dead centres, so steps are not all alike; but step i and step i+12 show the crank moving through
// the same angles, so they must agree. They agree to within 1.3 % (what differs is only the large
// gears' look); a swapped, repeated or wrongly angled frame, or a crank turn played backwards,
// puts at least one pair 13 % or more apart.
constexpr double kStepTolerance = 0.05;

TEST(FrameCycle, StepRepeatsOneCrankTurnLater) {
    const std::vector<double> s = steps(in_order());
    for (int i = 0; i < kFrames; ++i) {
        const double a = s[static_cast<std::size_t>(i)];
        const double b = s[static_cast<std::size_t>((i + kCrankTurn) % kFrames)];
        EXPECT_GT(a, 0.5) << "frames " << i << " and " << (i + 1) % kFrames
                          << " are nearly the same picture";
        EXPECT_NEAR(a, b, kStepTolerance * (a + b) / 2)
            << "step " << i << "->" << (i + 1) % kFrames << " vs step "
            << (i + kCrankTurn) % kFrames << "->" << (i + kCrankTurn + 1) % kFrames;
    }
}

// The same measure must reject sets that are not one even cycle; otherwise the test above proves
// nothing.
TEST(FrameCycle, StepComparisonRejectsBrokenSets) {
    struct Case {
        const char* name;
        std::vector<int> order;
    };
    std::vector<int> straight(kFrames);
    for (int i = 0; i < kFrames; ++i)
        straight[static_cast<std::size_t>(i)] = i;
    std::vector<int> swapped = straight, repeated = straight, wrong_angle = straight,
                     reversed_half = straight;
    std::swap(swapped[5], swapped[6]);
    repeated[15] = 14;
    wrong_angle[9] = 3;
    std::reverse(reversed_half.begin() + kCrankTurn, reversed_half.end());
    const std::vector<Case> cases{
        {"two frames swapped", swapped},
        {"one frame repeated in place of the next", repeated},
        {"one frame rendered at a wrong angle", wrong_angle},
        {"second crank turn running backwards", reversed_half},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const Image*> order;
        for (int i : c.order)
            order.push_back(&frames()[static_cast<std::size_t>(i)]);
        EXPECT_GT(worst_mismatch_one_turn_apart(steps(order)), kStepTolerance);
    }
}

// Twelve frames are one crank turn: pistons, rods and crank look the same again, but the large
// gears, at half the crank's speed, have made a half turn, which their five spokes and red mark
// show.
TEST(FrameCycle, OneCrankTurnLaterOnlyTheLargeGearsDiffer) {
    for (int i = 0; i < kCrankTurn; ++i) {
        SCOPED_TRACE("frames " + std::to_string(i) + " and " + std::to_string(i + kCrankTurn));
        const Difference d = compare(frames()[static_cast<std::size_t>(i)],
                                     frames()[static_cast<std::size_t>(i + kCrankTurn)]);
        // Measured: mean under 0.08 and at most 20 pixels off by more than 24 levels (JPEG noise
        // and the gears glinting in the glass); pistons or crank out of place would change
        // thousands.
        EXPECT_LT(d.outside, 0.25);
        EXPECT_LT(d.outside_strong_share, 0.0005);
        // Measured 8.8 to 9.8; gears that looked alike after a half turn would show JPEG noise
        // only.
        EXPECT_GT(d.inside, 3.0);
    }
}

}  // namespace
