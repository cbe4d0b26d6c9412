#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <utility>

namespace display::x11 {

// An X resource the program made on `display`, freed there by `Free` when its owner goes: an
// owner declares its handles in the order they are made, so they are freed in reverse.
template <class Id, auto Free>
class Owned {
public:
    Owned() = default;
    Owned(Display* display, Id id) : display_(display), id_(id) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : display_(other.display_), id_(std::exchange(other.id_, Id{})) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            display_ = other.display_;
            id_ = std::exchange(other.id_, Id{});
        }
        return *this;
    }

    Id get() const { return id_; }
    explicit operator bool() const { return id_ != Id{}; }
    void reset() {
        if (id_ != Id{}) {
            Free(display_, id_);
            id_ = Id{};
        }
    }

private:
    Display* display_ = nullptr;
    Id id_{};
};

using WindowHandle = Owned<::Window, &XDestroyWindow>;
using PixmapHandle = Owned<::Pixmap, &XFreePixmap>;
using GcHandle = Owned<GC, &XFreeGC>;

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
// The program's one connection to the X server.
using Connection = std::unique_ptr<Display, CloseDisplay>;

// An image whose pixels the program keeps elsewhere: destroying it leaves them alone.
struct DestroyLentImage {
    void operator()(XImage* image) const {
        image->data = nullptr;
        XDestroyImage(image);
    }
};
using LentImage = std::unique_ptr<XImage, DestroyLentImage>;

}  // namespace display::x11
