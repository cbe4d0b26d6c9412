/*
 * Checks decode_frame and decode_frames against the built-in JPEG frames and against damaged
 * copies of one of them. Each good frame must give 512 x 384 pixels, and the set call must give
 * the same pixels as decoding a frame alone. Every failure must be a common::Failure whose message
 * starts with "frame N does not decode: " and goes on with a reason.
 */
#include "frames/frame_decoder.h"
#include "frames/frame_set_decoder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "frames/embedded_frames.h"

namespace {

std::string failure_of(int index, std::span<const unsigned char> bytes) {
    try {
        frames::decode_frame(index, bytes);
    } catch (const common::Failure& failure) {
        return failure.what();
    }
    // Returns an empty string when nothing is thrown, which then fails every prefix check below.
    return "";
}

// A valid JPEG of the given size, made here so the test needs no files.
std::vector<unsigned char> jpeg_of_size(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width * height * 3), 90);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 makes TurboJPEG take width times 3 bytes per row; the buffer it allocates is
    // copied out and then released with tjFree.
    tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 80, 0);
    std::vector<unsigned char> bytes(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

TEST(FrameDecoder, DecodesAllBuiltInFramesOnSeveralThreads) {
    const auto files = frames::embedded_frames();
    ASSERT_EQ(files.size(), 24u);
    const auto frames = frames::decode_frames(files, 2);
    ASSERT_EQ(frames.size(), 24u);
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.pixels.size(), 512u * 384u);
    }
    // The same frame decoded alone gives the same pixels.
    EXPECT_EQ(frames::decode_frame(7, files[7]).pixels, frames[7].pixels);
    // Frames 0 and 1 must differ, so a set made of one frame repeated would fail.
    EXPECT_NE(frames[0].pixels, frames[1].pixels);
}

TEST(FrameDecoder, ADamagedFrameIsNamedInTheFailure) {
    const auto good = frames::embedded_frames()[7];
    const std::vector<unsigned char> whole(good.begin(), good.end());

    std::vector<unsigned char> truncated(whole.begin(),
                                         whole.begin() + static_cast<long>(whole.size() / 2));
    std::vector<unsigned char> garbled = whole;
    // Bytes 600 to 699 become 0xFF, which JPEG reads as marker prefixes, while the file keeps its
    // full length.
    for (std::size_t i = 600; i < 700; ++i) {
        garbled[i] = 0xFF;
    }
    const std::vector<unsigned char> empty;
    const std::vector<unsigned char> not_a_jpeg{'P', '6', '\n', '1', ' ', '1', '\n'};
    for (const auto& bytes : {truncated, garbled, empty, not_a_jpeg}) {
        const std::string message = failure_of(7, bytes);
        // rfind at position 0 matches only at the start, so this is a starts-with check; the next
        // line requires a reason after the prefix.
        EXPECT_EQ(message.rfind("frame 7 does not decode: ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::string("frame 7 does not decode: ").size());
    }
    EXPECT_EQ(failure_of(3, jpeg_of_size(64, 48)),
              "frame 3 does not decode: it is 64 x 48 pixels, not 512 x 384");
}

TEST(FrameDecoder, ReportsTheLowestBadFrameOfASet) {
    auto files = std::vector<std::span<const unsigned char>>(frames::embedded_frames().begin(),
                                                             frames::embedded_frames().end());
    const std::vector<unsigned char> bad{0xFF, 0xD8, 0xFF};
    // Frame 19 is damaged as well, so the set must report the lower index whichever frame fails
    // first.
    files[19] = bad;
    files[5] = bad;
    try {
        frames::decode_frames(files, 2);
        FAIL() << "a damaged set decoded";
    } catch (const common::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()).rfind("frame 5 does not decode", 0), 0u)
            << failure.what();
    }
}

}  // namespace
