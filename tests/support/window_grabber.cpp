/*
 * Captures an X window's pixels through the MIT-SHM extension into a shared-memory XImage, reused
 * while the same window keeps being grabbed. On a change of window, grab sizes the image from the
 * window's attributes, then copies the window into it. A temporary handler records server errors
 * in a file-level flag, and any failure clears the remembered window so the next grab rebuilds the
 * image. shows_picture and hash read the last grabbed image, and release, also run by the
 * destructor, detaches and frees the segment.
 */
#include "window_grabber.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "harness_common.h"

namespace window_test {

namespace {

// Set by the error handler installed around each grab: a window that went away or changed
// size makes XShmGetImage fail with an error, not a crash.
bool x_error_seen = false;

// Only records the error; grab reads the flag after syncing.
int note_x_error(::Display*, XErrorEvent*) {
    x_error_seen = true;
    return 0;
}

}  // namespace

WindowGrabber::WindowGrabber(::Display* display) : display_(display) {
    if (XShmQueryExtension(display_) == 0) {
        harness_failure("the X server has no MIT-SHM extension");
    }
}

WindowGrabber::~WindowGrabber() {
    release();
}

bool WindowGrabber::grab(::Window window) {
    // The handler is process-wide, so the previous one is put back before returning.
    const auto previous = XSetErrorHandler(note_x_error);
    bool ok = true;
    x_error_seen = false;
    // Only a new window is measured and given a fresh image; it must be viewable. Repeated grabs
    // of window_ reuse the image.
    if (window != window_) {
        XWindowAttributes attributes;
        ok = XGetWindowAttributes(display_, window, &attributes) != 0 && !x_error_seen &&
             attributes.map_state == IsViewable && make_image(attributes);
        if (ok) {
            window_ = window;
        }
    }
    if (ok) {
        x_error_seen = false;
        ok = XShmGetImage(display_, window, image_, 0, 0, AllPlanes) != 0;
        // The sync makes any error from the request reach the handler before the flag is read.
        XSync(display_, False);
        // The window may have been resized or unmapped: look at it afresh next time.
        if (!ok || x_error_seen) {
            window_ = 0;
            ok = false;
        }
    }
    XSetErrorHandler(previous);
    return ok;
}

bool WindowGrabber::shows_picture() const {
    std::vector<std::uint32_t> samples;
    // A 64 × 48 grid gives 3072 samples; integer division keeps each inside the image, and the
    // mask drops the top byte. At least 32 distinct colours count as a picture.
    for (int gy = 0; gy < 48; ++gy) {
        for (int gx = 0; gx < 64; ++gx) {
            samples.push_back(pixel(gx * width() / 64, gy * height() / 48) & 0xFFFFFFu);
        }
    }
    std::sort(samples.begin(), samples.end());
    return std::unique(samples.begin(), samples.end()) - samples.begin() >= 32;
}

std::uint64_t WindowGrabber::hash() const {
    // Covers the whole buffer, bytes_per_line × height, padding included.
    const auto* bytes = reinterpret_cast<const unsigned char*>(image_->data);
    const std::size_t size =
        static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height);
    std::uint64_t h = 1469598103934665603ull;
    std::size_t i = 0;
    // Whole 8-byte words go through memcpy, then the tail bytes go one at a time.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}

bool WindowGrabber::make_image(const XWindowAttributes& attributes) {
    release();
    // No data yet: the buffer comes from the segment attached below.
    image_ = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &shm_, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height));
    if (image_ == nullptr) {
        return false;
    }
    shm_.shmid = shmget(
        IPC_PRIVATE,
        static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height),
        IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
        XDestroyImage(image_);
        image_ = nullptr;
        harness_failure("cannot create a shared-memory segment for the window image");
    }
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display_, &shm_);
    // Waits until the server has processed the attach before the segment is marked for removal.
    XSync(display_, False);
    // Marked for removal at once, so that no segment outlives this process.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    return true;
}

void WindowGrabber::release() {
    if (image_ != nullptr) {
        // The server detaches and the sync waits for it before this process detaches; data is
        // cleared so XDestroyImage does not free shared memory.
        XShmDetach(display_, &shm_);
        XSync(display_, False);
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
    }
    // Cleared so the next grab measures the window again.
    window_ = 0;
}

}  // namespace window_test
