// Which video driver the window opens with, and what the user is told when none can do.
#include "display/video_driver.h"

#include <gtest/gtest.h>

namespace {

using display::choose_video_drivers;
using Drivers = std::vector<std::string>;

// SDL's compiled-in driver list, in its order; it holds visible drivers and offscreen, dummy and
// evdev, which the cases expect to be chosen only when named explicitly.
const Drivers kDebian = {"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};

// The cases fix the order of the rules: a non-empty explicit driver wins, even an invisible one.
// Otherwise Wayland comes first when WAYLAND_DISPLAY is set and the build has a native Wayland
// window, then x11 when DISPLAY is set. An empty variable counts as unset.
TEST(VideoDriver, ChoosesNativeWaylandThenX11AndNeverFallsBackToAnInvisibleDriver) {
    // clang-format off
    const struct {
        const char* what;
        Drivers compiled;
        // Brace-initialised as explicit driver choice, X display, Wayland display; `{}` leaves all
        // three null.
        display::SessionVariables session;
        // When false, "wayland" drops out of the automatic choice but is still taken when named
        // explicitly.
        bool native_wayland;
        // The drivers to try, in order; in every case listed, `problem` is empty exactly when this
        // list is not.
        Drivers drivers;
        const char* problem;
    } cases[] = {
        {"X11 with a display", kDebian, {nullptr, ":0", nullptr}, true, {"x11"}, ""},
        {"a Wayland session with no X display", kDebian, {nullptr, nullptr, "wayland-1"}, true,
         {"wayland"}, ""},
        {"both: Wayland first, X11 when the compositor turns the program away", kDebian,
         {nullptr, ":0", "wayland-1"}, true, {"wayland", "x11"}, ""},
        {"both, but no native Wayland window in this build", kDebian,
         {nullptr, ":0", "wayland-1"}, false, {"x11"}, ""},
        {"a Wayland session, but no native Wayland window in this build", kDebian,
         {nullptr, nullptr, "wayland-1"}, false, {}, "no X display (DISPLAY is not set)"},
        {"neither display", kDebian, {nullptr, nullptr, nullptr}, true, {},
         "no X or Wayland display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"both empty", kDebian, {nullptr, "", ""}, true, {},
         "no X or Wayland display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"the user's choice wins", kDebian, {"wayland", ":0", nullptr}, false, {"wayland"}, ""},
        {"even an invisible one, named on purpose", kDebian, {"offscreen", ":0", nullptr}, true,
         {"offscreen"}, ""},
        {"an empty choice is none", kDebian, {"", ":0", nullptr}, true, {"x11"}, ""},
        {"the program's own Wayland window needs no Wayland in SDL", {"x11", "dummy"},
         {nullptr, nullptr, "wayland-0"}, true, {"wayland"}, ""},
        {"no X11 in this SDL", {"windows", "offscreen", "dummy"}, {}, true, {"windows"}, ""},
        {"SDL's order among visible ones", {"offscreen", "cocoa", "dummy"}, {}, true, {"cocoa"},
         ""},
        {"only invisible drivers", {"offscreen", "dummy", "evdev"}, {nullptr, ":0", nullptr},
         true, {}, "this build of SDL has no video driver that shows a window"},
        {"no driver at all", {}, {nullptr, ":0", nullptr}, true, {},
         "this build of SDL has no video driver that shows a window"},
        {"no driver in SDL, but the program's own Wayland window", {},
         {nullptr, ":0", "wayland-0"}, true, {"wayland"}, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A build without x11 falls back to the first visible driver in the compiled order,
        // whatever DISPLAY holds.
        const display::VideoDriverChoice choice =
            choose_video_drivers(c.compiled, c.session, c.native_wayland);
        EXPECT_EQ(choice.drivers, c.drivers) << c.what;
        EXPECT_EQ(choice.problem, c.problem) << c.what;
    }
}

// The call takes the driver, the X display, SDL's error text and an optional Wayland display. x11
// names the X display. wayland names the Wayland display, and the three-argument call reports
// "wayland-0". Another driver with no SDL text gets a generic sentence. With a null X display,
// SDL's own text is returned.
TEST(VideoDriver, AFailedStartIsToldInTheUsersWords) {
    EXPECT_EQ(display::describe_driver_failure("x11", ":987", "x11 not available"),
              "cannot connect to the X display \":987\"");
    EXPECT_EQ(display::describe_driver_failure("wayland", ":987", "wayland not available"),
              "cannot connect to the Wayland display \"wayland-0\"");
    EXPECT_EQ(display::describe_driver_failure("wayland", ":987", "", "wayland-1"),
              "cannot connect to the Wayland display \"wayland-1\"");
    EXPECT_EQ(display::describe_driver_failure("kmsdrm", ":987", ""),
              "the video driver \"kmsdrm\" does not start")
        << "never an empty reason";
    EXPECT_EQ(display::describe_driver_failure("x11", nullptr, "x11 not available"),
              "x11 not available");
}

// The Wayland library prints a complaint of its own when it has no directory to look for the
// display in; the program says why in one line before SDL tries.
TEST(VideoDriver, AWaylandDisplayWithNoPlaceToLookIsToldBeforeSdlTries) {
    // An unset or empty XDG_RUNTIME_DIR is reported even when WAYLAND_DISPLAY is unset, and so is
    // a relative one. An absolute WAYLAND_DISPLAY needs no runtime directory.
    const struct {
        const char* wayland_display;
        const char* runtime_dir;
        const char* obstacle;
    } cases[] = {
        {nullptr, nullptr, "no Wayland display (XDG_RUNTIME_DIR is not set)"},
        {"wayland-1", "", "no Wayland display (XDG_RUNTIME_DIR is not set)"},
        {"wayland-1", "run/user/1000",
         "no Wayland display (XDG_RUNTIME_DIR is not an absolute path)"},
        {"wayland-1", "/run/user/1000", ""},
        {"/tmp/wayland-socket", nullptr, ""},
    };
    // Null strings are printed as "(unset)" because streaming a null char pointer is undefined.
    for (const auto& c : cases) {
        EXPECT_EQ(display::wayland_obstacle(c.wayland_display, c.runtime_dir), c.obstacle)
            << (c.wayland_display != nullptr ? c.wayland_display : "(unset)") << " in "
            << (c.runtime_dir != nullptr ? c.runtime_dir : "(unset)");
    }
}

}  // namespace
