#pragma once

// A private Xvfb server, started with -displayfd so that it picks a free display number.

#include <sys/types.h>

#include <string>
#include <utility>

namespace window_test {

// Stopped when destroyed, and by the kernel if the process that started it dies first.
class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1280x1024x24");
    // An X server already running on `display` (":N"), e.g. a compositor's XWayland: only
    // named here, never stopped.
    struct Running {
        std::string display;
    };
    explicit XvfbServer(Running running) : display_(std::move(running.display)) {}
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display_name() const { return display_; }
    // Ends the server at once, as a crashed or closed X session does.
    void kill_now();
    // Stops the server (SIGSTOP) as a stalled or debugged X server stands still, and lets it go
    // on (SIGCONT).
    void suspend();
    void resume();

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace window_test
