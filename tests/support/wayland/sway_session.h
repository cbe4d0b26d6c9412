#pragma once

// A headless sway session of the test's own: its private runtime folder, a configuration
// written here, one output of a known size and no input devices until a test brings them. Its
// windows are found and steered through sway's IPC. sway refuses to run as root, so as root it
// runs in a user namespace of its own, as an ordinary user there; its sockets stay reachable
// from here.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "json.h"

namespace window_test {

// A window as sway shows it.
struct SwayView {
    std::string title;
    std::string app_id;  // "" for an X11 window
    std::string shell;   // "xdg_shell" or "xwayland"
    bool floating = false;
    bool visible = false;
    // The window's content (its client area) on the output, without sway's border and title.
    int x = 0, y = 0, width = 0, height = 0;
};

// The IPC messages the harness sends sway.
enum class SwayMessage : std::uint32_t {
    RunCommand = 0,
    GetTree = 4,
    GetVersion = 7,
    GetSeats = 101
};

// sway's answer to one message on its IPC socket at `socket_path` (a session of the test's own,
// or one that a bench script started); "" when it gives none within 5 s.
std::string sway_request(const std::string& socket_path, SwayMessage type,
                         const std::string& payload = "");

// The window of the process `pid` in sway's tree (its answer to GetTree), if the tree has one.
std::optional<SwayView> find_view(const Json& tree, pid_t pid);

class SwaySession {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    struct Options {
        bool xwayland = false;  // an X server for X11 programs beside the Wayland one
    };
    explicit SwaySession(Options options);
    SwaySession() : SwaySession(Options{}) {}
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    // NAME=value settings with which a Wayland client reaches this session: its runtime folder
    // and display, and the session's pointer image.
    const std::vector<std::string>& client_settings() const { return client_settings_; }
    // The display (":N") of the session's XWayland server.
    const std::string& x_display() const { return x_display_; }

    // Runs sway commands (e.g. "[pid=42] kill"); "" when all succeeded, else sway's complaint.
    std::string command(const std::string& commands);
    // The window of the process `pid`, if sway shows one now.
    std::optional<SwayView> view_of(pid_t pid);
    // Waits up to `timeout` for a visible window of `pid` whose place and size have stayed the
    // same for `settled` (sway places a new window again once it knows its decoration); gives
    // up early once `gone` (if given) says the process has ended.
    std::optional<SwayView> wait_for_view(pid_t pid, std::chrono::milliseconds timeout,
                                          std::chrono::milliseconds settled,
                                          const std::function<bool()>& gone = {});
    // True when the seat has at least one keyboard.
    bool seat_has_keyboard();
    // Stops the compositor (SIGSTOP), as a stalled or debugged compositor stands still, and lets
    // it go on (SIGCONT).
    void suspend();
    void resume();

private:
    Json answer(SwayMessage type, const std::string& payload = "");  // throws when there is none
    std::string log_tail() const;

    std::string dir_;
    std::string log_path_;
    std::string ipc_path_;
    std::vector<std::string> client_settings_;
    std::string x_display_;
    pid_t pid_ = -1;
};

// The session shared by the tests of this process, started on first use.
SwaySession& shared_sway();

}  // namespace window_test
