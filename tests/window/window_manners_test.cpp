// The window among others on a desktop: it tells the desktop what it is, answers the window
// manager's pings, offers nothing it would not use, asks compositors for no exception, runs with
// standard error closed, and says in one line of its own when another program destroys its
// window.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <thread>

#include "viewer.h"

namespace window_test {
namespace {

// The 32-bit values of property `name` on `window`, up to `most` of them; empty when it is not
// set.
std::vector<long> property(XSession& x, ::Window window, const char* name, long most = 16) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(x.display(), window, XInternAtom(x.display(), name, False), 0, most,
                           False, AnyPropertyType, &type, &format, &count, &rest,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

// Task bars and window lists group the window under the program's desktop entry by its class,
// show its icon, and close a program that hangs through its process on its machine.
TEST(WindowManners, TheWindowTellsItsClassIconProcessMachineAndProtocols) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    ::Display* display = viewer.x().display();

    XClassHint class_hint{};
    ASSERT_NE(XGetClassHint(display, viewer.window(), &class_hint), 0) << "no WM_CLASS";
    const std::string name = class_hint.res_name != nullptr ? class_hint.res_name : "";
    const std::string class_name = class_hint.res_class != nullptr ? class_hint.res_class : "";
    XFree(class_hint.res_name);
    XFree(class_hint.res_class);
    EXPECT_EQ(name, "engine-cycle");
    EXPECT_EQ(class_name, "engine-cycle");

    EXPECT_EQ(property(viewer.x(), viewer.window(), "_NET_WM_PID"),
              std::vector<long>{viewer.app().pid()});
    char host[HOST_NAME_MAX + 1] = "";
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    XTextProperty machine{};
    ASSERT_NE(XGetWMClientMachine(display, viewer.window(), &machine), 0)
        << "no WM_CLIENT_MACHINE beside _NET_WM_PID";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.value), machine.nitems), host);
    XFree(machine.value);

    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_NE(XGetWMProtocols(display, viewer.window(), &protocols, &count), 0);
    const std::vector<Atom> offered(protocols, protocols + count);
    XFree(protocols);
    for (const char* protocol : {"WM_DELETE_WINDOW", "_NET_WM_PING"}) {
        EXPECT_NE(std::find(offered.begin(), offered.end(), XInternAtom(display, protocol, False)),
                  offered.end())
            << protocol << " is not among the window's protocols";
    }

    // The icon: 48 x 48 pixels 0xAARRGGBB after its size, opaque, a picture and not one colour.
    const std::vector<long> icon =
        property(viewer.x(), viewer.window(), "_NET_WM_ICON", 2 + 48 * 48 + 1);
    ASSERT_EQ(icon.size(), 2u + 48 * 48) << "no icon of 48 x 48 pixels, or more than one";
    EXPECT_EQ(icon[0], 48);
    EXPECT_EQ(icon[1], 48);
    EXPECT_TRUE(std::all_of(icon.begin() + 2, icon.end(), [](long pixel) {
        return (pixel & 0xFF000000L) == 0xFF000000L;
    })) << "the icon is not opaque";
    EXPECT_GT(
        std::count_if(icon.begin() + 2, icon.end(), [&](long pixel) { return pixel != icon[2]; }),
        48)
        << "the icon is one colour";
    EXPECT_EQ(viewer.end_cleanly(), "");
}

// A window manager pings a window to tell a program that hangs from one that is busy; the
// answer goes back to the root window, where the window manager listens.
TEST(WindowManners, AWindowManagersPingIsAnswered) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    XSession window_manager(shared_server().display_name());
    ::Display* display = window_manager.display();
    XSelectInput(display, window_manager.root(), SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    constexpr long kTimestamp = 271828;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = viewer.window();
    message.xclient.message_type = protocols;
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(ping);
    message.xclient.data.l[1] = kTimestamp;
    message.xclient.data.l[2] = static_cast<long>(viewer.window());
    XSendEvent(display, viewer.window(), False, NoEventMask, &message);
    window_manager.sync();

    bool answered = false;
    const auto until = Clock::now() + patience(5s);
    while (!answered && Clock::now() < until) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, window_manager.root(), ClientMessage, &event) == 0) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        const XClientMessageEvent& reply = event.xclient;
        answered = reply.message_type == protocols && reply.format == 32 &&
                   reply.data.l[0] == static_cast<long>(ping) && reply.data.l[1] == kTimestamp &&
                   reply.data.l[2] == static_cast<long>(viewer.window());
    }
    EXPECT_TRUE(answered) << "no answer to the ping reached the root window";
    EXPECT_EQ(viewer.end_cleanly(), "");
}

TEST(WindowManners, NoDropTargetAndNoCompositorBypass) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    EXPECT_TRUE(property(viewer.x(), viewer.window(), "XdndAware").empty())
        << "the window offers itself as a drop target";
    const std::vector<long> bypass =
        property(viewer.x(), viewer.window(), "_NET_WM_BYPASS_COMPOSITOR");
    EXPECT_TRUE(bypass.empty() || bypass[0] == 0) << "the window asks compositors to bypass it";
    EXPECT_EQ(viewer.end_cleanly(), "");
}

// With descriptor 2 closed, the X connection would take it, and anything written to standard
// error would go to the server.
TEST(WindowManners, RunsWithStandardErrorClosed) {
    AppProcess::Options options;
    options.display = shared_server().display_name();
    options.command_prefix = {"/bin/sh", "-c", "exec \"$0\" 2>&-"};
    Viewer viewer(shared_server().display_name(), options);
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    char target[PATH_MAX] = "";
    const std::string fd2 = "/proc/" + std::to_string(viewer.app().pid()) + "/fd/2";
    const ssize_t length = readlink(fd2.c_str(), target, sizeof target - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(target, static_cast<std::size_t>(length)), "/dev/null");
    EXPECT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size(), 2u);
    const auto ended = viewer.end_with_escape(patience(5s));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->exited && ended->code == 0) << ended->describe();
}

// Destroys the viewer's window as another program would; "" when the program then ends at once
// with status 1 and says so in one line, otherwise what went wrong.
std::string destroy_window_of(Viewer& viewer) {
    XDestroyWindow(viewer.x().display(), viewer.window());
    viewer.x().sync();
    const auto destroyed = Clock::now();
    const auto status = viewer.app().wait_for_exit(patience(5s));
    if (!status) {
        return "the program ran on without its window";
    }
    const std::chrono::duration<double> took = Clock::now() - destroyed;
    std::string problems;
    if (took > patience(1000ms)) {
        problems += "the program ended " + std::to_string(took.count()) + " s after; ";
    }
    if (!status->exited || status->code != 1) {
        problems += "it ended with " + status->describe() + "; ";
    }
    const std::string said = viewer.app().stderr_text();
    if (said != "engine-cycle: the window was destroyed by another program\n") {
        problems += "it said \"" + said + "\"";
    }
    return problems;
}

TEST(WindowManners, AWindowDestroyedByAnotherProgramIsReportedInOneLine) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    EXPECT_EQ(destroy_window_of(viewer), "");
}

// In a wait of many seconds the program draws nothing that the server could refuse: it learns
// of the window's end from the server's notice of it.
TEST(WindowManners, AWindowDestroyedDuringAVeryLongWaitIsReportedAtOnce) {
    Desktop desktop("8000x6000");
    Viewer viewer(desktop.display_name());
    const Viewer::LongWait wait = viewer.hold_in_a_very_long_wait();
    ASSERT_TRUE(wait.frame) << wait.problem;
    EXPECT_EQ(destroy_window_of(viewer), "");
}

}  // namespace
}  // namespace window_test
