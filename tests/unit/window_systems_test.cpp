/*
 * Checks how app::open_window picks a window system from a table of fake ones. Each WindowSystem
 * gives a name, the environment variable that marks its display and an opener. Each fake opener
 * records its attempt in g_tried and returns either a NamedBackend or the reason listed for it in
 * g_obstacles. The environment is read through fake_environment from g_environment, so each case
 * resets these three globals before calling.
 */
#include "app/window_systems.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/failure.h"

namespace {

// A backend that shows nothing: the choice only needs to tell which system opened it.
class NamedBackend final : public display::WindowBackend {
public:
    // frames throws because the tests only read `name`; the other overrides do nothing.
    explicit NamedBackend(std::string opened_on) : name(std::move(opened_on)) {}
    display::FrameStore& frames() override { throw common::Failure("no frames here"); }
    void show_window() override {}
    void read_input(const InputSink&) override {}
    void sleep_until_input(Clock::time_point) override {}
    std::string name;
};

// What each fake window system does when tried, and which were tried, in order.
std::map<std::string, std::string> g_obstacles;
std::vector<std::string> g_tried;
std::map<std::string, std::string> g_environment;

// The system's name is a template argument, so each system gets its own opener with its name built
// in; the caption argument is ignored.
template <const char* kName>
display::OpenedWindow open_fake(const char*) {
    g_tried.emplace_back(kName);
    const auto obstacle = g_obstacles.find(kName);
    if (obstacle != g_obstacles.end()) {
        // A listed reason stands for a system that was tried and failed.
        return {nullptr, obstacle->second};
    }
    return {std::make_unique<NamedBackend>(kName), ""};
}

// Arrays with static storage, usable as template arguments by address.
constexpr char kWayland[] = "wayland";
constexpr char kX11[] = "x11";
constexpr char kSdl[] = "sdl";

// The table's order is the order of trying: Wayland before X11.
const app::WindowSystem kDesktop[] = {
    {kWayland, "WAYLAND_DISPLAY", &open_fake<kWayland>},
    {kX11, "DISPLAY", &open_fake<kX11>},
};
// The SDL entry's variable name is empty, so the cases show it tried with no display set.
const app::WindowSystem kWithSdl[] = {
    {kX11, "DISPLAY", &open_fake<kX11>},
    {kSdl, "", &open_fake<kSdl>},
};

const char* fake_environment(const char* name) {
    const auto found = g_environment.find(name);
    // A missing variable reads as nullptr, unlike one set to the empty string.
    return found != g_environment.end() ? found->second.c_str() : nullptr;
}

struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> obstacles;
    bool with_sdl;
    std::vector<std::string> tried;
    std::string opened;  // "" when none opens
    // The expected message of the Failure, used only by the test where nothing opens.
    std::string failure;
};

// The cases show the rules. A system whose variable is unset or empty is skipped, not tried. A
// failed system passes on to the next. SDL_VIDEODRIVER naming a system tries only that one.
// Another name goes to the system with no display variable.
TEST(WindowSystems, TheFirstRegisteredSystemWithADisplayTakesTheWindow) {
    const Case cases[] = {
        {"a Wayland session with X programs: Wayland first",
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}},
         {},
         false,
         {"wayland"},
         "wayland",
         ""},
        {"a compositor that turns the program away: X11 next",
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}},
         {{"wayland", "cannot connect to the Wayland display \"wayland-1\""}},
         false,
         {"wayland", "x11"},
         "x11",
         ""},
        {"an X session: Wayland is not tried", {{"DISPLAY", ":0"}}, {}, false, {"x11"}, "x11", ""},
        {"an empty variable names no display",
         {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}},
         {},
         false,
         {"x11"},
         "x11",
         ""},
        {"SDL_VIDEODRIVER chooses one, even past a working first",
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "x11"}},
         {},
         false,
         {"x11"},
         "x11",
         ""},
        {"a system with no display variable is always tried", {}, {}, true, {"sdl"}, "sdl", ""},
        {"another driver's name goes to SDL, which reads it itself",
         {{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "windows"}},
         {},
         true,
         {"sdl"},
         "sdl",
         ""},
    };
    for (const Case& c : cases) {
        g_environment = c.environment;
        g_obstacles = c.obstacles;
        g_tried.clear();
        // Chooses between the two tables; both calls pass the same fake environment reader and
        // caption.
        auto backend = c.with_sdl ? app::open_window(kWithSdl, &fake_environment, "caption")
                                  : app::open_window(kDesktop, &fake_environment, "caption");
        ASSERT_TRUE(backend) << c.what;
        // The cast holds because every backend the fake openers make is a NamedBackend.
        EXPECT_EQ(static_cast<NamedBackend&>(*backend).name, c.opened) << c.what;
        EXPECT_EQ(g_tried, c.tried) << c.what;
    }
}

// When nothing opens, the Failure message starts "cannot open the window: " and joins the reasons
// of the systems tried with "; ". With nothing tried, it names the variables instead. An unknown
// SDL_VIDEODRIVER, with no system to pass it to, lists the program's systems.
TEST(WindowSystems, WhenNoneOpensTheUserHearsEveryReasonInOneLine) {
    const Case cases[] = {
        {"no display named at all",
         {},
         {},
         false,
         {},
         "",
         "cannot open the window: no display (neither WAYLAND_DISPLAY nor DISPLAY is set)"},
        {"both named, neither reachable",
         {{"WAYLAND_DISPLAY", "gone"}, {"DISPLAY", ":987"}},
         {{"wayland", "cannot connect to the Wayland display \"gone\""},
          {"x11", "cannot connect to the X display \":987\""}},
         false,
         {"wayland", "x11"},
         "",
         "cannot open the window: cannot connect to the Wayland display \"gone\"; cannot connect "
         "to the X display \":987\""},
        {"only X named, and unreachable: Wayland is not mentioned",
         {{"DISPLAY", ":987"}},
         {{"x11", "cannot connect to the X display \":987\""}},
         false,
         {"x11"},
         "",
         "cannot open the window: cannot connect to the X display \":987\""},
        {"a name the program does not have, and no SDL to pass it to",
         {{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "kmsdrm"}},
         {},
         false,
         {},
         "",
         "cannot open the window: SDL_VIDEODRIVER asks for \"kmsdrm\", and this program has "
         "wayland, x11"},
    };
    for (const Case& c : cases) {
        g_environment = c.environment;
        g_obstacles = c.obstacles;
        g_tried.clear();
        try {
            app::open_window(kDesktop, &fake_environment, "caption");
            ADD_FAILURE() << c.what << ": a window opened";
        } catch (const common::Failure& failure) {
            EXPECT_EQ(std::string(failure.what()), c.failure) << c.what;
        }
        // Also checked after the throw, so a skipped system must never have been attempted.
        EXPECT_EQ(g_tried, c.tried) << c.what;
    }
}

}  // namespace
