/*
 * Implements XSession, one Xlib connection through which the harness finds a program's window,
 * reads its captions, geometry and pixels, and drives it with XTest input and client messages to
 * the window manager. The constructor installs a process-wide error handler that swallows X
 * errors, so a query on a window that has just gone away fails quietly and the caller gets 0, an
 * empty string or an empty vector. Every input and window-changing method ends with sync(), so the
 * server has processed the request before the method returns. capture turns whatever visual the
 * server uses into 0x00RRGGBB through per-channel scaling, with fast paths for 32-bit and 16-bit
 * pixels.
 */
#include "x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

#include <cstring>
#include <thread>

#include "harness_common.h"

namespace window_test {

namespace {

// X protocol errors are expected now and then (a window destroyed between finding and reading
// it); they must not end the test process as Xlib's default handler would.
int ignore_x_error(::Display*, XErrorEvent*) {
    // Xlib does not use the return value; returning at all is what keeps the process running, and
    // the failed request shows up only as a failed result at the call that made it.
    return 0;
}

}  // namespace

bool in_a_frame(::Display* display, ::Window window) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree returns 0 when the window no longer exists, which counts as not framed.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return false;
    }
    // The child list is allocated by Xlib and is null when the window has no children; only the
    // parent is wanted here.
    if (children != nullptr) {
        XFree(children);
    }
    // On a bare server a top-level window's parent is the root; a reparenting window manager puts
    // a frame window between them.
    return parent != root;
}

XSession::XSession(const std::string& display_name) {
    // Installed before connecting, and process-wide: it covers every Display in the process, not
    // only this one.
    XSetErrorHandler(&ignore_x_error);
    display_ = XOpenDisplay(display_name.c_str());
    if (display_ == nullptr) {
        harness_failure("cannot connect to X server " + display_name);
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    // All fake input below goes through XTest, so a server without it is reported here rather than
    // at the first click.
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        harness_failure("the X server has no XTest extension");
    }
}

XSession::~XSession() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

::Window XSession::root() const {
    return RootWindow(display_, DefaultScreen(display_));
}

int XSession::screen_width() const {
    return DisplayWidth(display_, DefaultScreen(display_));
}

int XSession::screen_height() const {
    return DisplayHeight(display_, DefaultScreen(display_));
}

::Window XSession::find_window(const std::function<bool(::Window)>& accept,
                               std::chrono::milliseconds timeout) {
    // Depth first from the root: a top-level window on a bare server, inside its frame under a
    // window manager.
    std::function<::Window(::Window, int)> search = [&](::Window parent, int depth) -> ::Window {
        ::Window root_return = 0;
        ::Window parent_return = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        // A window destroyed between listing and querying makes this fail, and that branch then
        // counts as having no match.
        if (XQueryTree(display_, parent, &root_return, &parent_return, &children, &count) == 0) {
            return 0;
        }
        ::Window found = 0;
        // XQueryTree lists children bottom of the stack first, so among several acceptable windows
        // the lowest-stacked one wins, and the loop stops at the first.
        for (unsigned i = 0; i < count && found == 0; ++i) {
            // An unmapped window is skipped together with everything under it.
            if (!viewable(children[i])) {
                continue;
            }
            if (accept(children[i])) {
                found = children[i];
            } else if (depth < 3) {
                // Depth starts at 0 for the root's children and recursion stops after depth 3, so
                // windows up to four levels below the root are examined: enough for root, frame,
                // client.
                found = search(children[i], depth + 1);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    };
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // At least one search runs even with a zero timeout; after that the tree is searched again
        // every 5 ms until the deadline.
        if (const ::Window found = search(root(), 0); found != 0) {
            return found;
        }
        if (Clock::now() >= deadline) {
            return 0;
        }
        std::this_thread::sleep_for(5ms);
    }
}

::Window XSession::find_window_of(pid_t pid, std::chrono::milliseconds timeout) {
    // Passing False creates the atom if the server does not know it yet, so this never yields
    // None.
    const Atom net_wm_pid = XInternAtom(display_, "_NET_WM_PID", False);
    return find_window(
        [&](::Window window) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // Asks for one 32-bit CARDINAL; a frame window without the property is rejected, but
            // find_window then searches its children and reaches the client that has it.
            if (XGetWindowProperty(display_, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &data) != Success ||
                data == nullptr) {
                return false;
            }
            // Xlib returns 32-bit property items as longs, so the value is read as unsigned long
            // whatever the width of long.
            const auto owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
            return owner == pid;
        },
        timeout);
}

std::string XSession::caption(::Window window) {
    const Atom net_wm_name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length 1024 counts 32-bit units, so up to 4096 bytes of title are read and a longer
    // title is cut; for 8-bit data items counts bytes.
    if (XGetWindowProperty(display_, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return text;
}

std::string XSession::legacy_caption(::Window window) {
    XTextProperty property{};
    std::string text;
    // An absent WM_NAME leaves the result empty.
    if (XGetWMName(display_, window, &property) != 0 && property.value != nullptr) {
        char** list = nullptr;
        int count = 0;
        // The property may be STRING or COMPOUND_TEXT; the conversion yields UTF-8, and only its
        // first element is kept.
        if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) == Success &&
            count > 0) {
            text = list[0];
            XFreeStringList(list);
        }
        XFree(property.value);
    }
    return text;
}

XSession::Size XSession::client_size(::Window window) {
    XWindowAttributes attributes{};
    // Attributes start zeroed, so a window that is gone reports 0 x 0.
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.width, attributes.height};
}

XSession::Point XSession::client_origin(::Window window) {
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // Translates the window's own (0, 0) into root coordinates, so inside a frame this is the
    // client area: a client at (4, 20) in a frame at (100, 50) gives (104, 70).
    XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
    return {x, y};
}

bool XSession::viewable(::Window window) {
    XWindowAttributes attributes{};
    // IsViewable holds only when the window and all its ancestors are mapped.
    return XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

bool XSession::framed(::Window window) {
    return in_a_frame(display_, window);
}

void XSession::focus(::Window window) {
    // If the focused window becomes unviewable, the focus falls back to the root under the
    // pointer.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    sync();
}

void XSession::move_pointer_to_screen(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    sync();
}

void XSession::move_pointer_to_client(::Window window, int x, int y) {
    const Point origin = client_origin(window);
    // With the client origin at (104, 70), client point (10, 5) moves the pointer to screen (114,
    // 75).
    move_pointer_to_screen(origin.x + x, origin.y + y);
}

void XSession::press_button(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    sync();
}

void XSession::release_button(unsigned button) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    sync();
}

void XSession::click(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    // Press and release are queued together and synced once, so no delay separates them.
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    sync();
}

void XSession::type(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    // 0 means no key in the current keymap produces this keysym.
    if (code == 0) {
        harness_failure("no key gives keysym " + std::to_string(keysym));
    }
    // Level 0 is the unshifted symbol and level 1 the shifted one, in group 0; a keysym found on
    // level 0 is typed without Shift.
    const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                         XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    if (shifted) {
        XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shifted) {
        XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }
    sync();
}

void XSession::send_close_request(::Window window) {
    // Sent with no event mask, the event goes to the client that created the window; data.l[1]
    // carries the timestamp.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    sync();
}

void XSession::send_to_root(::Window window, const char* message, long first, long second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    // A window manager selects substructure redirection on the root, so these masks deliver the
    // message to it; the target window travels in the event itself.
    XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    sync();
}

// Source indication 2: the request comes from a pager or task bar, that is from the user.
void XSession::close_through_window_manager(::Window window) {
    // For _NET_CLOSE_WINDOW the timestamp goes first and the source indication second.
    send_to_root(window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

void XSession::minimise(::Window window) {
    // XIconifyWindow sends WM_CHANGE_STATE to the root, so the window ends up iconic only if a
    // window manager acts on it.
    XIconifyWindow(display_, window, DefaultScreen(display_));
    sync();
}

void XSession::restore(::Window window) {
    // For _NET_ACTIVE_WINDOW the order is reversed: source indication 2 in the first slot,
    // timestamp in the second.
    send_to_root(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

void XSession::move_window(::Window window, int x, int y) {
    XMoveWindow(display_, window, x, y);
    sync();
}

void XSession::resize_window(::Window window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync();
}

::Window XSession::cover(int x, int y, int width, int height, std::uint32_t colour) {
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from framing or placing the window, so it lands
    // exactly on the given rectangle.
    attributes.override_redirect = True;
    XColor wanted{};
    // Multiplying by 257 widens an 8-bit channel to 16 bits: 0xFF becomes 65535, 0x80 becomes
    // 32896.
    wanted.red = static_cast<unsigned short>(((colour >> 16) & 0xFFu) * 257);
    wanted.green = static_cast<unsigned short>(((colour >> 8) & 0xFFu) * 257);
    wanted.blue = static_cast<unsigned short>((colour & 0xFFu) * 257);
    XAllocColor(display_, DefaultColormap(display_, DefaultScreen(display_)), &wanted);
    attributes.background_pixel = wanted.pixel;
    const ::Window window = XCreateWindow(
        display_, root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    // Mapped and raised in one request, so it sits above every other window.
    XMapRaised(display_, window);
    sync();
    return window;
}

void XSession::uncover(::Window cover) {
    XDestroyWindow(display_, cover);
    sync();
}

void XSession::set_screen_saver_timeout(int seconds) {
    // Interval 0 with no preference for blanking and exposures allowed; only the timeout varies.
    XSetScreenSaver(display_, seconds, 0, DontPreferBlanking, AllowExposures);
    sync();
}

bool XSession::screen_saver_on() {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    // Xlib may hand back no info structure; then the saver counts as off.
    const bool on = info != nullptr && XScreenSaverQueryInfo(display_, root(), info) != 0 &&
                    info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

namespace {

// Scales one channel of a pixel to 8 bits, whatever the visual's depth.
class ChannelScale {
public:
    // For a 5-bit red mask 0xF800 the loop stops at shift 11 and max is 31; a zero mask stops at
    // once and leaves max 1, so the channel reads 0 without dividing by zero.
    explicit ChannelScale(unsigned long mask) : mask_(mask) {
        while (mask != 0 && ((mask >> shift_) & 1u) == 0) {
            ++shift_;
        }
        max_ = mask != 0 ? mask >> shift_ : 1;
    }
    std::uint32_t operator()(unsigned long pixel) const {
        // Adding max/2 rounds to nearest: 5-bit 16 gives (16*255+15)/31 = 132, and 31 gives
        // exactly 255.
        return static_cast<std::uint32_t>((((pixel & mask_) >> shift_) * 255 + max_ / 2) / max_);
    }

private:
    unsigned long mask_;
    int shift_ = 0;
    unsigned long max_ = 1;
};

}  // namespace

std::vector<std::uint32_t> XSession::capture(::Window window, int x, int y, int width, int height) {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // XGetImage returns null when the window is gone or the rectangle lies outside it, and the
    // caller then gets an empty vector.
    if (image == nullptr) {
        return pixels;
    }
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // In this layout each 32-bit little-endian word is already 0xXXRRGGBB, so rows can be copied
    // whole.
    const bool native = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                        image->byte_order == LSBFirst;
    // 16 bits a pixel in the host's byte order: read directly, each value converted once.
    const bool short_pixels = image->bits_per_pixel == 16 && image->byte_order == LSBFirst;
    const ChannelScale red(image->red_mask);
    const ChannelScale green(image->green_mask);
    const ChannelScale blue(image->blue_mask);
    auto convert = [&](unsigned long pixel) {
        return red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
    };
    // Static, so the 65536-entry table of every 16-bit value survives across calls and sessions
    // and is rebuilt only when the channel masks change.
    static std::vector<std::uint32_t> colour_of;
    static unsigned long colour_of_masks[3] = {0, 0, 0};
    if (short_pixels &&
        (colour_of.empty() || colour_of_masks[0] != image->red_mask ||
         colour_of_masks[1] != image->green_mask || colour_of_masks[2] != image->blue_mask)) {
        colour_of.resize(1u << 16);
        for (std::uint32_t value = 0; value < colour_of.size(); ++value) {
            colour_of[value] = convert(value);
        }
        colour_of_masks[0] = image->red_mask;
        colour_of_masks[1] = image->green_mask;
        colour_of_masks[2] = image->blue_mask;
    }
    for (int row = 0; row < height; ++row) {
        std::uint32_t* out =
            pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        // bytes_per_line is used because the server may pad each row beyond width times the pixel
        // size.
        const char* line = image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
        if (native) {
            std::memcpy(out, line, static_cast<std::size_t>(width) * 4);
            for (int col = 0; col < width; ++col) {
                // The top byte is padding or alpha; clearing it gives the promised 0x00RRGGBB.
                out[col] &= 0xFFFFFFu;
            }
        } else if (short_pixels) {
            for (int col = 0; col < width; ++col) {
                std::uint16_t value = 0;
                // memcpy reads the two bytes without assuming the address is aligned for uint16_t.
                std::memcpy(&value, line + static_cast<std::ptrdiff_t>(col) * 2, 2);
                out[col] = colour_of[value];
            }
        } else {
            for (int col = 0; col < width; ++col) {
                // Any other depth or byte order goes through XGetPixel, one call a pixel.
                out[col] = convert(XGetPixel(image, col, row));
            }
        }
    }
    XDestroyImage(image);
    return pixels;
}

void XSession::sync() {
    // False keeps events already queued; errors reported by the round trip go to the ignoring
    // handler.
    XSync(display_, False);
}

}  // namespace window_test
