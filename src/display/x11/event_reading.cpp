#include "display/x11/event_reading.h"

#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>

#include "display/x11/error_report.h"

namespace display::x11 {

EventReader::EventReader(Display* display, ::Window window, const WindowAtoms& atoms)
    : display_(display), window_(window), root_(DefaultRootWindow(display)), atoms_(atoms) {}

std::optional<WindowInput> EventReader::read(XEvent& event) {
    switch (event.type) {
    case KeyPress:
        return read_key(event.xkey);
    case ButtonPress: {
        const XButtonEvent& press = event.xbutton;
        return ButtonPressed{static_cast<int>(press.button), press.x, press.y,
                             static_cast<std::uint32_t>(press.time)};
    }
    case ButtonRelease: {
        const XButtonEvent& release = event.xbutton;
        return ButtonReleased{static_cast<int>(release.button), release.x, release.y};
    }
    case MotionNotify:
        // Beyond the window too while a button pressed in it is held: the press grabbed the
        // pointer for the window.
        return PointerMoved{event.xmotion.x, event.xmotion.y};
    case Expose:
        // The last of a series of exposures stands for all of them.
        if (event.xexpose.count == 0) {
            return Exposed{};
        }
        return std::nullopt;
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        if (configure.window != window_ ||
            (configure.width == width_ && configure.height == height_)) {
            return std::nullopt;
        }
        width_ = configure.width;
        height_ = configure.height;
        return Resized{width_, height_};
    }
    case ClientMessage:
        return read_message(event.xclient);
    case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        return std::nullopt;
    case DestroyNotify:
        if (event.xdestroywindow.window == window_) {
            report_window_destroyed();
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<WindowInput> EventReader::read_key(XKeyEvent& key) {
    // The keysym as the keyboard's map gives it with the modifiers held (Shift, NumLock): the
    // keypad's + - / * and the main keyboard's give the same characters on any layout.
    KeySym keysym = NoSymbol;
    char text[8];
    XLookupString(&key, text, sizeof text, &keysym, nullptr);
    // Keypad keysyms and ESC included.
    const std::uint32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
    if (character == 0) {
        return std::nullopt;
    }
    return CharacterTyped{static_cast<char32_t>(character)};
}

std::optional<WindowInput> EventReader::read_message(const XClientMessageEvent& message) {
    if (message.message_type != atoms_.wm_protocols || message.format != 32) {
        return std::nullopt;
    }
    const auto protocol = static_cast<Atom>(message.data.l[0]);
    if (protocol == atoms_.wm_delete_window) {
        return CloseAsked{};
    }
    if (protocol == atoms_.net_wm_ping) {
        // The window manager sees that the program still answers.
        XEvent pong{};
        pong.xclient = message;
        pong.xclient.window = root_;
        XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &pong);
    }
    return std::nullopt;
}

}  // namespace display::x11
