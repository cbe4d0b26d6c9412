#pragma once

#include <cstddef>
#include <cstdint>

#include "display/posix/owned_fd.h"
#include "display/wayland/wayland_handles.h"

namespace display::wayland {

// Memory the compositor maps as well, and the pictures cut from it as buffers of 32-bit pixels,
// 0x00RRGGBB, as the frames decode.
class SharedMemory {
public:
    // Throws common::Failure when the system or the compositor gives no such memory.
    SharedMemory(wl_shm* shm, std::size_t bytes);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    std::uint32_t* pixels(std::size_t offset) const;
    // A buffer `width` x `height` starting at `offset`, its rows `stride` bytes apart.
    Owned<wl_buffer> buffer(std::size_t offset, int width, int height, int stride) const;

private:
    std::size_t bytes_;
    posix::OwnedFd fd_;
    void* memory_ = nullptr;
    Owned<wl_shm_pool> pool_;
};

}  // namespace display::wayland
