/*
 * Sets up one memfd-backed region that this process maps read-write and the compositor reads
 * through a wl_shm_pool. The constructor creates, sizes, seals and maps the file, then makes the
 * pool, and throws common::Failure at each failed step. pixels() addresses the mapping by byte
 * offset, and buffer() cuts XRGB8888 buffers from the pool at offsets within it.
 */
#include "display/wayland/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "common/failure.h"

namespace display::wayland {

namespace {

// errno is read while the message is built, so it must still hold the failing call's error.
[[noreturn]] void fail(const char* what) {
    throw common::Failure(std::string("cannot share the frames with the Wayland compositor: ") +
                          what + ": " + std::strerror(errno));
}

}  // namespace

SharedMemory::SharedMemory(wl_shm* shm, std::size_t bytes)
    : bytes_(bytes), fd_(memfd_create("engine-cycle-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
    if (fd_.get() < 0) {
        fail("no shared memory");
    }
    // The protocol gives a pool's size as a signed 32-bit value, so anything above 2147483647
    // bytes is refused, with errno set by hand.
    if (bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        errno = EFBIG;
        fail("too much memory");
    }
    if (ftruncate(fd_.get(), static_cast<off_t>(bytes)) != 0) {
        fail("no room for the pictures");
    }
    // The compositor may rely on the memory never shrinking under it.
    fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    memory_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.get(), 0);
    if (memory_ == MAP_FAILED) {
        memory_ = nullptr;
        fail("cannot map the memory");
    }
    pool_.reset(wl_shm_create_pool(shm, fd_.get(), static_cast<std::int32_t>(bytes)));
}

SharedMemory::~SharedMemory() {
    // The pool goes before the mapping is removed; fd_ closes the file after this body.
    pool_.reset();
    if (memory_ != nullptr) {
        munmap(memory_, bytes_);
    }
}

std::uint32_t* SharedMemory::pixels(std::size_t offset) const {
    // The offset is in bytes and is divided down to pixels: 4096 gives pixel 1024.
    return static_cast<std::uint32_t*>(memory_) + offset / sizeof(std::uint32_t);
}

Owned<wl_buffer> SharedMemory::buffer(std::size_t offset, int width, int height, int stride) const {
    return Owned<wl_buffer>(wl_shm_pool_create_buffer(pool_.get(),
                                                      static_cast<std::int32_t>(offset), width,
                                                      height, stride, WL_SHM_FORMAT_XRGB8888));
}

}  // namespace display::wayland
