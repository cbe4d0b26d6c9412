/*
 * Decodes the frames on one helper thread, in index order, while load hands each frame to a caller
 * exactly once. Each frame's slot moves from Waiting through Decoding and Ready to Loaded under
 * one mutex, and a condition variable wakes both sides on every change. alive_ counts the frames
 * that hold decoded memory, and the helper only starts a frame while that count is below
 * max_alive_. So with the default of 1, frame 1 is decoded only after frame 0 has been handed
 * back, and it reuses that memory.
 */
#include "frames/frame_loader.h"

#include <string>
#include <utility>

#include "common/failure.h"

namespace frames {

FrameLoader::FrameLoader(std::span<const std::span<const unsigned char>> jpegs, std::size_t alive)
    : jpegs_(jpegs), max_alive_(alive < 1 ? 1 : alive), slots_(jpegs.size()) {
    // Started in the body, once every member the helper reads exists.
    helper_ = std::jthread([this] { decode_in_order(); });
}

FrameLoader::~FrameLoader() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so the helper cannot miss it between its check and its wait; a decode
        // already running finishes first.
        stopping_ = true;
    }
    changed_.notify_all();
    helper_.join();
}

DecodedFrame FrameLoader::spare_memory() {
    if (spare_.empty()) {
        return {};
    }
    DecodedFrame frame = std::move(spare_.back());
    spare_.pop_back();
    return frame;
}

void FrameLoader::decode_in_order() {
    for (std::size_t index = 0; index < slots_.size(); ++index) {
        DecodedFrame frame;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || alive_ < max_alive_; });
            if (stopping_) {
                return;
            }
            // Loaded meanwhile: the caller decoded it itself.
            if (slots_[index].stage != Stage::Waiting) {
                continue;
            }
            slots_[index].stage = Stage::Decoding;
            ++alive_;
            frame = spare_memory();
        }
        std::exception_ptr failure;
        try {
            frame = decode_frame(static_cast<int>(index), jpegs_[index], std::move(frame));
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            slots_[index].frame = std::move(frame);
            slots_[index].failure = failure;
            slots_[index].stage = Stage::Ready;
        }
        changed_.notify_all();
    }
}

void FrameLoader::hand_back(DecodedFrame frame) {
    {
        const std::lock_guard lock(mutex_);
        --alive_;
        // Pixels that `use` moved away are no memory to hand on.
        if (frame.pixels.capacity() > 0) {
            spare_.push_back(std::move(frame));
        }
    }
    changed_.notify_all();
}

void FrameLoader::load(std::size_t index, const std::function<void(DecodedFrame&)>& use) {
    std::unique_lock lock(mutex_);
    if (index >= slots_.size()) {
        throw common::Failure("frame " + std::to_string(index) + " does not exist");
    }
    Slot& slot = slots_[index];
    if (slot.stage == Stage::Loaded) {
        throw common::Failure("frame " + std::to_string(index) + " was loaded twice");
    }
    DecodedFrame frame;
    std::exception_ptr failure;
    // The helper has not reached this frame; marking it Loaded now makes the helper skip it.
    if (slot.stage == Stage::Waiting) {
        slot.stage = Stage::Loaded;
        ++alive_;
        frame = spare_memory();
        lock.unlock();
        try {
            frame = decode_frame(static_cast<int>(index), jpegs_[index], std::move(frame));
        } catch (...) {
            failure = std::current_exception();
        }
    } else {
        // The frame is Decoding or Ready, so this waits for the helper's result, which may be a
        // failure.
        changed_.wait(lock, [&] { return slot.stage == Stage::Ready; });
        slot.stage = Stage::Loaded;
        frame = std::move(slot.frame);
        failure = std::exchange(slot.failure, nullptr);
        lock.unlock();
    }
    // The frame counts as alive until its memory is back, whichever way `use` ends.
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
        use(frame);
    } catch (...) {
        hand_back(std::move(frame));
        throw;
    }
    hand_back(std::move(frame));
}

}  // namespace frames
