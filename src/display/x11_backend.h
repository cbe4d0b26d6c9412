#pragma once

#include <array>
#include <memory>

#include "display/window_backend.h"
#include "display/window_surface.h"
#include "player/window.h"

namespace display {

// A window on an X server: the frames are kept in the server after their first showing, so
// that showing one sends no pixels; a wait sleeps on the server connection; the server's own
// leave events tell which pointer motions only report the pointer leaving. Protocol errors and
// a lost connection end the program with one line of its own.
class X11Backend final : public WindowBackend {
public:
    // The backend for `window`, or null when the window is not on an X server. Throws
    // common::Failure when the window cannot be drawn into at the server's colour depth.
    static std::unique_ptr<X11Backend> attach(SDL_Window* window);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    void hold_frames(std::vector<DecodedFrame> frames) override;
    bool holds(std::uint32_t index) const override { return surface_->holds(index); }
    void show(std::uint32_t index) override;
    void repaint(std::uint32_t index, bool resized) override;
    void sleep_until_input(std::chrono::steady_clock::time_point deadline) override;
    bool reports_pointer_leaving(const SDL_Event& event) const override;

private:
    X11Backend() = default;
    // Copies frame `index` from the server's copy, sending it there on its first showing.
    void copy_from_server(std::uint32_t index);

    std::unique_ptr<WindowSurface> surface_;
    void* display_ = nullptr;  // Display, owned by SDL
    void* visual_ = nullptr;   // Visual of the window
    // GC that copies frames into the window; null where the server cannot keep the frames in
    // the window surface's pixel layout, and the frames are copied through the surface.
    void* gc_ = nullptr;
    unsigned long window_ = 0;
    int connection_fd_ = -1;
    int depth_ = 0;
    // Pixmaps of the frames shown so far; 0 for a frame not shown yet.
    std::array<unsigned long, player::kFrameCount> pixmaps_{};
};

}  // namespace display
