#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "frames/frame_decoder.h"

namespace frames {

// Decodes frames on a helper thread in index order, frame 0 first, while the window opens and
// the frames load, and hands each out once. At most `alive` decoded frames exist at a time,
// counting those being handed out, so the decoded set is never held whole; the memory of a
// frame handed back serves the next one.
class FrameLoader {
public:
    // Starts decoding `jpegs`, whose bytes must outlive the loader.
    explicit FrameLoader(std::span<const std::span<const unsigned char>> jpegs,
                         std::size_t alive = 1);
    ~FrameLoader();
    FrameLoader(const FrameLoader&) = delete;
    FrameLoader& operator=(const FrameLoader&) = delete;

    std::size_t size() const { return jpegs_.size(); }

    // Hands frame `index` to `use`, which may move its pixels away to keep them; what it leaves
    // is freed when it returns. Waits while the helper decodes the frame, decodes it on this
    // thread when the helper has not reached it. Throws common::Failure like decode_frame, or
    // when the frame does not exist or was loaded already.
    void load(std::size_t index, const std::function<void(DecodedFrame&)>& use);

private:
    enum class Stage { Waiting, Decoding, Ready, Loaded };
    struct Slot {
        Stage stage = Stage::Waiting;
        DecodedFrame frame;
        std::exception_ptr failure;
    };

    void decode_in_order();
    DecodedFrame spare_memory();
    // Takes back a frame's memory, letting the helper decode the next frame.
    void hand_back(DecodedFrame frame);

    std::span<const std::span<const unsigned char>> jpegs_;
    std::size_t max_alive_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    // Frames being decoded, decoded and waiting, or being handed out.
    std::size_t alive_ = 0;
    // Memory of frames handed back, for the next ones to decode into.
    std::vector<DecodedFrame> spare_;
    bool stopping_ = false;
    std::jthread helper_;
};

}  // namespace frames
