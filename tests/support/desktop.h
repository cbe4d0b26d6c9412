#pragma once

// The desktop a window test runs on: a private Xvfb server of a given size and depth, bare or
// with a real window manager that frames, places, focuses and closes windows as a user's
// desktop does. The window tests run once per desktop that ctest names in the environment:
//   ENGINE_CYCLE_TEST_WM=openbox   start openbox on each server (default: none, a bare server)
//   ENGINE_CYCLE_TEST_DEPTH=16     a 16-bit screen (default: 24)

#include <sys/types.h>

#include <memory>
#include <string>

#include "xvfb_server.h"

namespace window_test {

struct DesktopKind {
    bool window_manager = false;
    int depth = 24;
    static DesktopKind from_environment();
    // How far a channel read back may be from the colour drawn: 16 bits keep 5 or 6 of its 8.
    int channel_tolerance() const { return depth == 16 ? 8 : 0; }
};

class Desktop {
public:
    // `size` is WIDTHxHEIGHT; the depth and the window manager come from `kind`.
    explicit Desktop(const std::string& size = "1280x1024",
                     DesktopKind kind = DesktopKind::from_environment());
    // The X server already running on `running.display`, with whatever manages its windows.
    explicit Desktop(XvfbServer::Running running);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& display_name() const { return server_.display_name(); }
    const DesktopKind& kind() const { return kind_; }
    bool has_window_manager() const { return kind_.window_manager; }
    // Ends the server at once, as a crashed or closed X session does.
    void kill_now();

private:
    void start_window_manager();
    void stop_window_manager();

    DesktopKind kind_;
    XvfbServer server_;
    pid_t window_manager_ = -1;
};

// The shared desktop of this test process (1280 x 1024), started on first use; or, when
// ENGINE_CYCLE_TEST_DISPLAY names one (e.g. a compositor's XWayland), that running X server.
Desktop& shared_server();

}  // namespace window_test
