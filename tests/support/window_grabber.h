#pragma once

// Reads a whole window's pixels through a shared-memory segment: no pixel crosses the socket,
// so polling every half millisecond costs the X server little and the watched program less.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

namespace window_test {

class WindowGrabber {
public:
    // Throws if the server has no MIT-SHM extension.
    explicit WindowGrabber(::Display* display);
    ~WindowGrabber();
    WindowGrabber(const WindowGrabber&) = delete;
    WindowGrabber& operator=(const WindowGrabber&) = delete;

    // Grabs the whole window; false while it is not viewable or has no size yet.
    bool grab(::Window window);
    // Forgets the window's size, e.g. after the window was reconfigured.
    void forget() { window_ = 0; }

    std::uint32_t pixel(int x, int y) const {
        return static_cast<std::uint32_t>(XGetPixel(image_, x, y));
    }
    int width() const { return image_->width; }
    int height() const { return image_->height; }

    // A picture, as opposed to a blank window or bare window decoration: many distinct
    // colours on a coarse grid.
    bool shows_picture() const;
    // A hash of the last grab, to tell a changed picture from an unchanged one.
    std::uint64_t hash() const;

private:
    bool make_image(const XWindowAttributes& attributes);
    void release();

    ::Display* display_;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    ::Window window_ = 0;
};

}  // namespace window_test
