// Which of SDL's video drivers SDL's window starts with, and what the user is told when none
// can do.
#include "display/sdl/video_driver.h"

#include <gtest/gtest.h>

namespace {

using display::sdl::choose_video_drivers;
using Drivers = std::vector<std::string>;

// A compiled driver list in SDL's order, mixing drivers that show a window with offscreen, dummy
// and evdev, which do not.
const Drivers kDebian = {"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};

// choose_video_drivers takes SDL's compiled list and the user's request, then returns the drivers
// to try plus a problem text that is empty when some driver is chosen. A null request, an empty
// one and "sdl" all count as no request.
TEST(SdlVideoDriver, TakesTheNamedOneOrEveryVisibleOneNeverAnInvisibleOneUnasked) {
    // clang-format off
    const struct {
        const char* what;
        Drivers compiled;
        const char* requested;
        Drivers drivers;
        const char* problem;
    } cases[] = {
        {"none named: SDL's visible ones in SDL's order", kDebian, nullptr,
         {"x11", "wayland", "KMSDRM"}, ""},
        {"an empty name is none", kDebian, "", {"x11", "wayland", "KMSDRM"}, ""},
        {"this window system itself is no driver of SDL's", kDebian, "sdl",
         {"x11", "wayland", "KMSDRM"}, ""},
        {"the user's choice", kDebian, "wayland", {"wayland"}, ""},
        {"even an invisible one, named on purpose", kDebian, "offscreen", {"offscreen"}, ""},
        {"a name SDL does not know is SDL's to refuse", kDebian, "bogus", {"bogus"}, ""},
        {"Windows", {"windows", "offscreen", "dummy"}, nullptr, {"windows"}, ""},
        {"SDL's order among visible ones", {"offscreen", "cocoa", "dummy"}, nullptr, {"cocoa"},
         ""},
        {"only invisible drivers", {"offscreen", "dummy", "evdev"}, nullptr, {},
         "this build of SDL has no video driver that shows a window"},
        {"no driver at all", {}, nullptr, {},
         "this build of SDL has no video driver that shows a window"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const display::sdl::VideoDriverChoice choice =
            choose_video_drivers(c.compiled, c.requested);
        EXPECT_EQ(choice.drivers, c.drivers) << c.what;
        EXPECT_EQ(choice.problem, c.problem) << c.what;
    }
}

// describe_driver_failure returns SDL's own message when it has one. When SDL's message is empty
// it names the driver, so the reason is never empty.
TEST(SdlVideoDriver, AFailedStartIsToldInSdlsWordsOrNamed) {
    EXPECT_EQ(display::sdl::describe_driver_failure("bogus", "bogus not available"),
              "bogus not available");
    EXPECT_EQ(display::sdl::describe_driver_failure("kmsdrm", ""),
              "the video driver \"kmsdrm\" does not start")
        << "never an empty reason";
}

}  // namespace
