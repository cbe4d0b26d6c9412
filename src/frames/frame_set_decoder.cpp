/*
 * Decodes every frame at once over several threads. Each thread claims the next index from a
 * shared atomic counter, so every frame is decoded exactly once, whatever the thread count.
 */
#include "frames/frame_set_decoder.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

namespace frames {

std::vector<DecodedFrame> decode_frames(std::span<const std::span<const unsigned char>> jpegs,
                                        unsigned threads) {
    std::vector<DecodedFrame> frames(jpegs.size());
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    std::size_t failed_index = jpegs.size();

    auto work = [&] {
        for (std::size_t i = next++; i < jpegs.size(); i = next++) {
            try {
                frames[i] = decode_frame(static_cast<int>(i), jpegs[i]);
            } catch (...) {
                // Report the lowest-numbered bad frame, whichever thread met it first.
                const std::lock_guard lock(failure_mutex);
                if (i < failed_index) {
                    failed_index = i;
                    failure = std::current_exception();
                }
            }
        }
    };
    std::vector<std::jthread> helpers;
    // A thread count of 0 counts as 1, which is the calling thread alone.
    for (unsigned t = 1; t < std::max(threads, 1u); ++t) {
        helpers.emplace_back(work);
    }
    work();
    // Joins the helpers, so every frame and the failure are final before they are read.
    helpers.clear();
    // Other frames still decode after a failure, and only the lowest failed index is thrown.
    if (failure) {
        std::rethrow_exception(failure);
    }
    return frames;
}

}  // namespace frames
