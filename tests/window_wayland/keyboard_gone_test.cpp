// The seat's keyboard going away under the native Wayland window: its last keyboard unplugged
// (or a virtual one ended), a program started while the seat has none, or just after a key
// sender's keyboard came and went. The program goes on playing, and once a keyboard comes its
// keys act again.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "wayland_viewer.h"

namespace window_test {
namespace {

// What became of a program that no longer does what it should.
std::string fate_of(WaylandViewer& viewer, const std::string& which) {
    const auto status = viewer.app().wait_for_exit(0ms);
    return status ? "; the " + which + " program ended with " + status->describe() +
                        ", its stderr: " + viewer.app().stderr_text()
                  : std::string();
}

// "" when space stops the cycle and + starts it again, in the window that has the keyboard.
std::string keys_act(WaylandViewer& viewer, const std::string& which) {
    const std::string pid = std::to_string(viewer.app().pid());
    const std::string failure = viewer.session().command("[pid=" + pid + "] focus");
    if (!failure.empty()) {
        return "sway did not focus the " + which + " window: " + failure + fate_of(viewer, which);
    }
    viewer.type("space");
    const auto stopped = viewer.settled_frame(300ms, 3s);
    if (!stopped) {
        return "space did not stop the " + which + " program" + fate_of(viewer, which);
    }
    viewer.type("plus");
    if (viewer.next_frames(*stopped, 3, 2s).size() != 3u) {
        return "+ did not start the " + which + " program again" + fate_of(viewer, which);
    }
    return "";
}

// "" when the program still plays: two changes of frame.
std::string plays(WaylandViewer& viewer, const std::string& which) {
    if (viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size() == 2u) {
        return "";
    }
    return "the " + which + " program stopped playing" + fate_of(viewer, which);
}

// Puts a keyboard back on the seat for the tests that follow, whatever this one did.
struct KeyboardComesBack {
    WaylandDesktop& desktop;
    ~KeyboardComesBack() {
        if (!desktop.keyboard) {
            desktop.keyboard.emplace(desktop.session);
        }
    }
};

TEST(WaylandKeyboardGone, ProgramsPlayOnAndKeysActOnceAKeyboardComesBack) {
    WaylandDesktop& desktop = shared_wayland_desktop();
    const KeyboardComesBack restore{desktop};
    WaylandViewer first(desktop);
    ASSERT_TRUE(first.next_frame(-1, 5s)) << "no built-in frame appeared";
    ASSERT_EQ(keys_act(first, "first"), "");

    desktop.keyboard.reset();
    ASSERT_FALSE(desktop.session.seat_has_keyboard()) << "a keyboard stayed on the seat";
    EXPECT_EQ(plays(first, "first"), "");
    // A second program, started while the seat has no keyboard, gets the focus.
    WaylandViewer second(desktop);
    EXPECT_EQ(plays(second, "second"), "");
    EXPECT_EQ(plays(first, "first"), "");

    // A keyboard comes, and tells its keymap only a moment later: the programs meet a
    // keyboard with no keymap meanwhile.
    desktop.keyboard.emplace(desktop.session, SeatKeyboard::Keymap::Undescribed);
    EXPECT_EQ(plays(second, "second"), "");
    EXPECT_EQ(plays(first, "first"), "");
    desktop.keyboard->describe();
    EXPECT_EQ(keys_act(second, "second"), "");
    EXPECT_EQ(keys_act(first, "first"), "");
    EXPECT_EQ(first.end_cleanly(), "");
    ASSERT_EQ(desktop.session.command("[pid=" + std::to_string(second.app().pid()) + "] focus"),
              "");
    EXPECT_EQ(second.end_cleanly(), "");
}

// A keyboard the program no longer has is handed back to the compositor, not only forgotten:
// its release request is in the program's own trace of its requests.
TEST(WaylandKeyboardGone, TheProgramHandsBackTheKeyboardThatWentAway) {
    WaylandDesktop& desktop = shared_wayland_desktop();
    const KeyboardComesBack restore{desktop};
    AppProcess::Options options;
    options.extra_env = {"WAYLAND_DEBUG=client"};
    WaylandViewer viewer(desktop, options);
    ASSERT_TRUE(viewer.next_frame(-1, 5s)) << "no built-in frame appeared";
    desktop.keyboard.reset();
    ASSERT_FALSE(desktop.session.seat_has_keyboard()) << "a keyboard stayed on the seat";
    EXPECT_EQ(plays(viewer, "traced"), "");
    const std::string trace = viewer.app().stderr_text();
    EXPECT_NE(trace.find("wl_keyboard@"), std::string::npos) << "the program had no keyboard";
    const std::regex released(R"(-> wl_keyboard@[0-9]+\.release\(\))");
    EXPECT_TRUE(std::regex_search(trace, released)) << "the keyboard was not released";
    viewer.request_close();
    const auto status = viewer.app().wait_for_exit(patience(5s));
    ASSERT_TRUE(status) << "the close request did not end the program";
    EXPECT_TRUE(status->exited && status->code == 0) << status->describe();
}

// Types on the desktop's keyboard when done, so that the seat has a keyboard in use again for
// the programs of the tests that follow.
struct KeyboardInUseAgain {
    WaylandDesktop& desktop;
    ~KeyboardInUseAgain() { desktop.keyboard->type("Shift_L"); }
};

// A key sender (wtype) types on a keyboard of its own and ends it: the seat keeps its other
// keyboard, but none is in use until that one is typed on.
TEST(WaylandKeyboardGone, AProgramStartedRightAfterAKeySenderEndedPlaysAndTakesKeys) {
    WaylandDesktop& desktop = shared_wayland_desktop();
    const KeyboardInUseAgain restore{desktop};
    WaylandViewer first(desktop);
    ASSERT_TRUE(first.next_frame(-1, 5s)) << "no built-in frame appeared";
    type_with_key_sender(desktop.session, "space");
    ASSERT_TRUE(first.settled_frame(300ms, 3s))
        << "space from the key sender did not stop the cycle" << fate_of(first, "first");

    WaylandViewer second(desktop);
    EXPECT_EQ(plays(second, "second"), "");
    EXPECT_EQ(keys_act(second, "second"), "");
    EXPECT_EQ(second.end_cleanly(), "");
    ASSERT_EQ(desktop.session.command("[pid=" + std::to_string(first.app().pid()) + "] focus"), "");
    EXPECT_EQ(first.end_cleanly(), "");
}

}  // namespace
}  // namespace window_test
