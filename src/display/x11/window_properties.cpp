/*
 * Interns the atoms the window's properties and messages need, and sets the properties the window
 * manager and desktop read before the window is shown. intern_window_atoms fetches all seven atoms
 * in one request. describe_window passes them to one helper per concern: caption, hints and class,
 * protocols, host and process, and icon. The atoms must be interned on the same display as the
 * window.
 */
#include "display/x11/window_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/failure.h"
#include "display/picture_geometry.h"
#include "display/window_icon.h"

namespace display::x11 {

namespace {

// The desktop entry's name, which desktops match the window to by its class.
constexpr const char* kWindowClass = "engine-cycle";

void set_caption(Display* display, ::Window window, const WindowAtoms& atoms, const char* caption) {
    // WM_NAME as text the oldest window managers read (Latin-1 where the caption fits it);
    // _NET_WM_NAME as the caption's own UTF-8 bytes.
    char* list[] = {const_cast<char*>(caption)};
    XTextProperty name{};
    // Xlib returns Success only when every character converts, so a caption with any character the
    // encoding cannot hold fails here.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &name) != Success) {
        throw common::Failure("cannot give the window its caption: Xlib cannot encode it");
    }
    XSetWMName(display, window, &name);
    // The property's value was allocated by Xlib and is freed once the name is set.
    XFree(name.value);
    // The length comes from strlen, so the caption must be NUL-terminated, and the terminator is
    // not sent.
    XChangeProperty(display, window, atoms.net_wm_name, atoms.utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption),
                    static_cast<int>(std::strlen(caption)));
}

void set_hints(Display* display, ::Window window) {
    // One size, and no position: USPosition or PPosition would keep the window where it was
    // created, partly off a small screen, whatever the window manager's rules.
    XSizeHints size{};
    size.flags = PMinSize | PMaxSize;
    // Equal minimum and maximum sizes ask the window manager to keep the client at exactly
    // kClientWidth x kClientHeight.
    size.min_width = size.max_width = kClientWidth;
    size.min_height = size.max_height = kClientHeight;
    XSetWMNormalHints(display, window, &size);

    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;  // the window takes the keyboard when given it
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);

    // XClassHint takes non-const char pointers, so the class is copied into writable strings, used
    // as both the instance name and the class.
    std::string name = kWindowClass;
    std::string class_name = kWindowClass;
    XClassHint class_hint{name.data(), class_name.data()};
    XSetClassHint(display, window, &class_hint);
}

void set_protocols(Display* display, ::Window window, const WindowAtoms& atoms) {
    std::array<Atom, 2> protocols{atoms.wm_delete_window, atoms.net_wm_ping};
    XSetWMProtocols(display, window, protocols.data(), static_cast<int>(protocols.size()));
}

void set_process(Display* display, ::Window window, const WindowAtoms& atoms) {
    std::array<char, HOST_NAME_MAX + 1> host{};
    // Passing one byte less than the zero-filled buffer keeps a terminator even when gethostname
    // truncates. On failure, the machine name is simply not set.
    if (gethostname(host.data(), host.size() - 1) == 0) {
        char* list[] = {host.data()};
        XTextProperty machine{};
        // This call returns nonzero on success.
        if (XStringListToTextProperty(list, 1, &machine) != 0) {
            XSetWMClientMachine(display, window, &machine);
            XFree(machine.value);
        }
    }
    // The pid is held in a long because format 32 data is read as longs, and the property's count
    // is 1.
    const long pid = getpid();
    XChangeProperty(display, window, atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

void set_icon(Display* display, ::Window window, const WindowAtoms& atoms) {
    const WindowIcon icon = load_window_icon();
    // Format 32 properties go to Xlib as longs, whatever their size.
    std::vector<long> data;
    // The layout is width, height, then one ARGB value per pixel. A 16 x 16 icon, for example,
    // gives 2 + 256 = 258 longs.
    data.reserve(2 + icon.argb.size());
    data.push_back(icon.width);
    data.push_back(icon.height);
    data.insert(data.end(), icon.argb.begin(), icon.argb.end());
    XChangeProperty(display, window, atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

}  // namespace

WindowAtoms intern_window_atoms(Display* display) {
    std::array<char*, 7> names{
        const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
        const_cast<char*>("_NET_WM_PING"), const_cast<char*>("_NET_WM_NAME"),
        const_cast<char*>("UTF8_STRING"),  const_cast<char*>("_NET_WM_PID"),
        const_cast<char*>("_NET_WM_ICON")};
    std::array<Atom, 7> atoms{};
    // With only_if_exists False, the server creates any missing atom, so a zero status means the
    // request failed.
    if (XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data()) ==
        0) {
        throw common::Failure("cannot open the window: the X server names none of its atoms");
    }
    // Positions follow the names array, which lists them in WindowAtoms' field order. Reordering
    // one without the other swaps atoms.
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6]};
}

void describe_window(Display* display, ::Window window, const WindowAtoms& atoms,
                     const char* caption) {
    set_caption(display, window, atoms, caption);
    set_hints(display, window);
    set_protocols(display, window, atoms);
    set_process(display, window, atoms);
    set_icon(display, window, atoms);
}

}  // namespace display::x11
