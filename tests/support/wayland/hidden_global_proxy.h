#pragma once

// A Wayland compositor as a client sees it with one of its globals hidden: a proxy on a socket
// of its own that passes everything between each client and the compositor through, but for the
// compositor's announcements of that one global. Shows a program on a compositor that lacks an
// interface (server-side decorations, say) without one at hand.

#include <atomic>
#include <string>
#include <thread>

namespace window_test {

class HiddenGlobalProxy {
public:
    // Listens at `socket_path` and passes each client on to the compositor's socket
    // `compositor_path`, hiding the global named `interface`. Throws std::runtime_error.
    HiddenGlobalProxy(std::string socket_path, std::string compositor_path, std::string interface);
    ~HiddenGlobalProxy();
    HiddenGlobalProxy(const HiddenGlobalProxy&) = delete;
    HiddenGlobalProxy& operator=(const HiddenGlobalProxy&) = delete;

    const std::string& socket_path() const { return socket_path_; }

private:
    void serve();

    std::string socket_path_;
    std::string compositor_path_;
    std::string interface_;
    int listener_ = -1;
    int stop_pipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace window_test
