#include "frames/frame_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "frames/embedded_frames.h"

namespace {

using Jpegs = std::vector<std::span<const unsigned char>>;

Jpegs built_in() {
    return {frames::embedded_frames().begin(), frames::embedded_frames().end()};
}

std::vector<std::uint32_t> pixels_of(frames::FrameLoader& loader, std::size_t index) {
    std::vector<std::uint32_t> pixels;
    loader.load(index, [&](frames::DecodedFrame& frame) { pixels = std::move(frame.pixels); });
    return pixels;
}

std::string failure_of_load(frames::FrameLoader& loader, std::size_t index) {
    try {
        pixels_of(loader, index);
    } catch (const common::Failure& failure) {
        return failure.what();
    }
    return "";
}

// Whether the helper is ahead, busy with the frame or not there yet, each frame comes out as
// decoding it alone gives it.
TEST(FrameLoader, HandsOutEveryFrameAsDecodedAloneInAnyOrder) {
    const Jpegs jpegs = built_in();
    std::vector<frames::DecodedFrame> alone;
    for (std::size_t i = 0; i < jpegs.size(); ++i) {
        alone.push_back(frames::decode_frame(static_cast<int>(i), jpegs[i]));
    }
    const std::vector<std::vector<std::size_t>> orders{
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
        {23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
        {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23},
    };
    for (const auto& order : orders) {
        for (const std::size_t alive : {1u, 3u}) {
            frames::FrameLoader loader(jpegs, alive);
            ASSERT_EQ(loader.size(), 24u);
            for (const std::size_t i : order) {
                EXPECT_EQ(pixels_of(loader, i), alone[i].pixels)
                    << "frame " << i << ", order starting with frame " << order.front()
                    << ", up to " << alive << " alive";
            }
        }
    }
}

// A frame that does not decode is reported when it is loaded, named as decoding it alone names
// it; the frames before it still load.
TEST(FrameLoader, ADamagedFrameFailsWhenTakenWithItsName) {
    Jpegs jpegs = built_in();
    const std::vector<unsigned char> cut(jpegs[7].begin(), jpegs[7].begin() + 16000);
    jpegs[7] = cut;
    frames::FrameLoader loader(jpegs);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(pixels_of(loader, i).size(), 512u * 384u) << "frame " << i;
    }
    const std::string message = failure_of_load(loader, 7);
    EXPECT_EQ(message.rfind("frame 7 does not decode: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("frame 7 does not decode: ").size());
    EXPECT_EQ(pixels_of(loader, 8).size(), 512u * 384u);
}

TEST(FrameLoader, AFrameLoadedTwiceOrOutsideTheSetIsAFailure) {
    const Jpegs jpegs = built_in();
    frames::FrameLoader loader(jpegs);
    pixels_of(loader, 3);
    EXPECT_EQ(failure_of_load(loader, 3), "frame 3 was loaded twice");
    EXPECT_EQ(failure_of_load(loader, 24), "frame 24 does not exist");
}

// The program may end while frames are still loading (ESC during start-up, a failure): the
// helper, waiting for room or decoding, must not keep it from ending.
TEST(FrameLoader, EndsWithFramesLeftToLoad) {
    const Jpegs jpegs = built_in();
    for (const std::size_t loaded : {0u, 1u, 12u}) {
        frames::FrameLoader loader(jpegs);
        for (std::size_t i = 0; i < loaded; ++i) {
            pixels_of(loader, i);
        }
    }
    SUCCEED();
}

}  // namespace
