#pragma once

// The program as a user of a Wayland desktop meets it: started on the session's compositor,
// its window found in sway's tree, the frame it shows read from screenshots, and input given
// through the seat's pointer and keyboards.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_process.h"
#include "frame_catalog.h"
#include "harness_common.h"
#include "seat_input.h"
#include "sway_session.h"

namespace window_test {

// The session with a pointer and a keyboard on its seat, shared by this process's tests.
struct WaylandDesktop {
    // Types Shift on the keyboard: the seat has a keyboard in use, as a desktop has once a key
    // was pressed; a keyboard only just made is described to programs after its first key.
    WaylandDesktop();
    SwaySession session;
    SeatPointer pointer{session};
    std::optional<SeatKeyboard> keyboard{std::in_place, session};
};
WaylandDesktop& shared_wayland_desktop();

class WaylandViewer {
public:
    // Parks the pointer where no window opens, starts the program on the desktop's compositor
    // (no X display) and waits for its window, until sway has settled its place or, for a look
    // at the very first frames, only until it shows. Throws when no window appears.
    enum class Wait { Settled, Shown };
    explicit WaylandViewer(WaylandDesktop& desktop, AppProcess::Options options = {},
                           Wait wait = Wait::Settled);
    ~WaylandViewer();
    WaylandViewer(const WaylandViewer&) = delete;
    WaylandViewer& operator=(const WaylandViewer&) = delete;

    AppProcess& app() { return *app_; }
    SwaySession& session() { return desktop_.session; }
    // The window as sway showed it when last asked (see refresh_view).
    const SwayView& view() const { return view_; }
    // Asks sway again where the window is and how big; false when it shows it no more.
    bool refresh_view();

    // Pixels of a rectangle of the window's content, as on screen.
    std::vector<std::uint32_t> capture(int x, int y, int width, int height);
    // The frame the window shows now, if it shows one; where it shows none, the window's place
    // is asked again, to follow the window if it moved.
    std::optional<int> frame_now();

    struct Seen {
        int frame;
        Clock::time_point at;  // the end of the screenshot that first showed it
    };
    // Reads the shown frame until `enough(frame, at)` holds (true) or `timeout` passes (false).
    bool watch(std::chrono::milliseconds timeout,
               const std::function<bool(std::optional<int>, Clock::time_point)>& enough);
    // The first frame shown other than `from` (-1: any).
    std::optional<Seen> next_frame(int from, std::chrono::milliseconds timeout);
    // The next `count` changes of frame after `from`, each within `each` of the one before.
    std::vector<int> next_frames(int from, int count, std::chrono::milliseconds each);
    // The frame shown once the picture has stayed the same for `quiet`.
    std::optional<int> settled_frame(std::chrono::milliseconds quiet,
                                     std::chrono::milliseconds timeout);
    // "" when the picture settles on `expected`; otherwise what it did, after `what`.
    std::string settles_at(int expected, const std::string& what);
    // True when every screenshot for `duration` shows `frame`; else `why` tells what came.
    bool stays(int frame, std::chrono::milliseconds duration, std::string* why = nullptr);
    // Mean time between the next `changes` changes of frame.
    std::chrono::duration<double> mean_period(int changes, std::chrono::milliseconds each);
    // Changes of frame seen per second while watching for `duration`.
    double change_rate(std::chrono::milliseconds duration);

    // Types the key of `keysym` (e.g. "plus", "KP_Add") on the desktop's keyboard.
    void type(const std::string& keysym);
    // Types `keysym` `after_change` after the shown frame changes (to `at_frame`, if given),
    // in the middle of a wait of the start-up pace. Returns the frame shown when the key came,
    // or nothing when the frame changed around the key.
    std::optional<int> type_mid_wait(
        const std::string& keysym, int at_frame = -1,
        std::chrono::milliseconds after_change = std::chrono::milliseconds(40));

    // Moves the pointer over pixel (x, y) of the window's content (outside it, for values
    // beyond it), or to an output pixel.
    void move_to(int x, int y) { desktop_.pointer.move_to(view_.x + x, view_.y + y); }
    void move_to_output(int x, int y) { desktop_.pointer.move_to(x, y); }
    SeatPointer& pointer() { return desktop_.pointer; }

    // Asks the window to close, as a user does through the desktop (sway's "kill").
    void request_close();
    // Types ESC; "" when the program then ended with status 0 and wrote nothing to standard
    // error, otherwise what went wrong.
    std::string end_cleanly();

private:
    WaylandDesktop& desktop_;
    std::unique_ptr<AppProcess> app_;
    SwayView view_;
};

// What is wrong with the window's content, `width` x `height` pixels (512 x 384 at least) read
// from the screen: "" when it shows the fixed layout at its top-left, pixel for pixel: the
// sunken border around the visible part of one built-in frame, and the background beyond
// 512 x 384.
std::string content_problem(const std::vector<std::uint32_t>& content, int width, int height);

// "" when the program ended within 5 s with status 0 and an empty standard error; otherwise
// what happened, after `what`.
std::string clean_end(AppProcess& app, const std::string& what);

}  // namespace window_test
