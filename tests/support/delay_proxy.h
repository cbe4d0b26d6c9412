#pragma once

// A slow link to an X server: a display of its own, on this machine, whose connections are
// forwarded to a local server's socket with each chunk of bytes held back for a while, in both
// directions, as a network between a program and a remote display holds them. A program given
// the proxy's display meets the server through the link on every connection it opens.

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace window_test {

class DelayProxy {
public:
    // How long each chunk is held back: a time drawn evenly from `least` to `most` (equal: a
    // fixed latency). Bytes still leave in the order they came, each way, however drawn.
    struct Latency {
        std::chrono::microseconds least;
        std::chrono::microseconds most;
    };
    // Forwards to the server of `server_display` (":N", listening on its local socket).
    DelayProxy(const std::string& server_display, Latency latency);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // ":M", for DISPLAY.
    const std::string& display_name() const { return display_; }

private:
    void forward();
    std::chrono::microseconds draw_latency();

    std::string server_socket_;
    Latency latency_;
    std::mt19937 random_;
    std::string display_;
    std::string socket_path_;
    std::string lock_path_;
    int listener_ = -1;           // the socket in /tmp/.X11-unix
    int abstract_listener_ = -1;  // its twin in the abstract namespace, which Xlib tries first
    int wake_[2] = {-1, -1};      // written to end the forwarding
    std::thread thread_;
};

}  // namespace window_test
