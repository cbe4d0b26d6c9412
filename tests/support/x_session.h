#pragma once

// A client connection to an X server, as a user's desktop has: finds the program's window,
// sends input through XTest, asks the window manager what a user asks it through a window's
// frame, puts other windows over it, and reads its pixels back. X protocol errors (a window
// that just went away) are ignored, not fatal.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace window_test {

// True when a window manager has put `window` into a frame of its own: its parent is no longer
// its screen's root window.
bool in_a_frame(::Display* display, ::Window window);

class XSession {
public:
    explicit XSession(const std::string& display_name);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    ::Display* display() const { return display_; }
    ::Window root() const;
    int screen_width() const;
    int screen_height() const;

    // The first viewable client window (a top-level window, or the one a window manager
    // framed) for which `accept` holds; 0 if none appears within `timeout`.
    ::Window find_window(const std::function<bool(::Window)>& accept,
                         std::chrono::milliseconds timeout);
    // The viewable client window whose _NET_WM_PID is `pid`; 0 if none appears in time.
    ::Window find_window_of(pid_t pid, std::chrono::milliseconds timeout);
    std::string caption(::Window window);         // _NET_WM_NAME (UTF-8)
    std::string legacy_caption(::Window window);  // WM_NAME, decoded
    struct Size {
        int width;
        int height;
    };
    Size client_size(::Window window);
    // Position of the window's client area on the screen.
    struct Point {
        int x;
        int y;
    };
    Point client_origin(::Window window);
    bool viewable(::Window window);
    // True when a window manager has put the window into a frame of its own.
    bool framed(::Window window);

    // Input, as a person at the keyboard and mouse gives it.
    void focus(::Window window);
    void move_pointer_to_screen(int x, int y);
    void move_pointer_to_client(::Window window, int x, int y);
    void press_button(unsigned button = 1);
    void release_button(unsigned button = 1);
    void click(unsigned button = 1);
    // Presses and releases the key that gives `keysym`, holding Shift_L around it when the
    // keysym sits on the key's shifted level (e.g. "plus" on a US keyboard).
    void type(unsigned long keysym);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void send_close_request(::Window window);

    // What a user asks the window manager for, sent as a pager or task bar sends it.
    void close_through_window_manager(::Window window);  // _NET_CLOSE_WINDOW
    void minimise(::Window window);                      // WM_CHANGE_STATE to iconic
    void restore(::Window window);                       // _NET_ACTIVE_WINDOW
    // Moves or resizes the window as another client does (a script, a tiling window manager).
    void move_window(::Window window, int x, int y);
    void resize_window(::Window window, int width, int height);

    // A plain window of one colour (0xRRGGBB) over the given screen rectangle, unmanaged and on
    // top of everything, as a menu or a notification is; destroyed with uncover().
    ::Window cover(int x, int y, int width, int height, std::uint32_t colour);
    void uncover(::Window cover);

    // The server's screen saver: on after `seconds` without input (0: never).
    void set_screen_saver_timeout(int seconds);
    bool screen_saver_on();

    // Pixels of a client rectangle as 0x00RRGGBB, row by row; empty if the window is gone.
    std::vector<std::uint32_t> capture(::Window window, int x, int y, int width, int height);

    void sync();

private:
    void send_to_root(::Window window, const char* message, long first, long second = 0);

    ::Display* display_ = nullptr;
};

}  // namespace window_test
