// SDL's window for real, on SDL's offscreen driver, named on purpose so that no display is
// needed: what opening tells, the frames on the window surface, the bounded read of SDL's queue
// and the wait.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/caption.h"
#include "display/sdl/open_window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// SDL reads SDL_VIDEODRIVER when video starts, so this must run before opening. setenv's third
// argument lets a later test replace the earlier value.
void set_video_driver(const char* driver) {
#ifdef _WIN32
    _putenv_s("SDL_VIDEODRIVER", driver);
#else
    setenv("SDL_VIDEODRIVER", driver, 1);
#endif
}

// The offscreen driver needs no display, yet it keeps a real window and surface.
display::OpenedWindow open_offscreen() {
    set_video_driver("offscreen");
    return display::sdl::open_window(display::kCaption);
}

// The one window SDL keeps.
SDL_Window* the_window() {
    // Checks window ids 1 to 999 and returns the first that SDL_GetWindowFromID finds. A test
    // opens one window, so that one is found.
    for (Uint32 id = 1; id < 1000; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) {
            return window;
        }
    }
    return nullptr;
}

// Reads the pixel as 32 bits at row y and column x and drops the top byte, leaving 0xRRGGBB for
// the window surface's 4-byte format.
std::uint32_t colour(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const unsigned char*>(surface.pixels) + y * surface.pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
}

void push(SDL_Event event) {
    // An ASSERT in a void helper returns only from push: the test goes on, but it is marked
    // failed.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event leave() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    return e;
}

// The pointer positions read in one call.
std::vector<std::pair<int, int>> moves_read(display::WindowBackend& backend) {
    std::vector<std::pair<int, int>> moves;
    backend.read_input([&](const display::WindowInput& input) {
        if (const auto* moved = std::get_if<display::PointerMoved>(&input)) {
            moves.emplace_back(moved->x, moved->y);
        }
    });
    return moves;
}

TEST(SdlBackend, ADriverThatDoesNotStartIsAnObstacleAndLeavesSdlStopped) {
    set_video_driver("bogus");
    const display::OpenedWindow opened = display::sdl::open_window(display::kCaption);
    EXPECT_EQ(opened.backend, nullptr);
    EXPECT_EQ(opened.obstacle, "bogus not available");
    // A failed start must shut SDL down again, leaving no subsystem initialised.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST(SdlBackend, TheWindowOpensHiddenAndShowsThePictureAreaThenEachFrame) {
    display::OpenedWindow opened = open_offscreen();
    ASSERT_NE(opened.backend, nullptr) << opened.obstacle;
    EXPECT_EQ(opened.obstacle, "");
    SDL_Window* window = the_window();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), display::kCaption);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 384);

    opened.backend->show_window();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(colour(*surface, 0, 0), 0x808080u) << "the border";
    EXPECT_EQ(colour(*surface, 300, 200), 0xD4D0C8u) << "the inner area, before a frame";

    display::FrameStore& frames = opened.backend->frames();
    for (std::uint32_t index : {0u, 5u}) {
        // Each frame's colour is 0x010203 times (index + 1). Index 5 gives 0x060C12, which is what
        // the inner area shows after show(5).
        frames::DecodedFrame frame{std::vector<std::uint32_t>(512 * 384, 0x010203u * (index + 1))};
        frames.keep(index, frame);
        EXPECT_TRUE(frames.holds(index));
    }
    EXPECT_FALSE(frames.holds(1));
    frames.show(5);
    EXPECT_EQ(colour(*surface, 300, 200), 0x060C12u);
    // Showing a frame repaints only the inner area, so border pixels such as x 1 keep their dark
    // shadow.
    EXPECT_EQ(colour(*surface, 1, 200), 0x404040u) << "the border stays";
    frames.show(0);
    EXPECT_EQ(colour(*surface, 2, 2), 0x010203u);

    // The window made larger: the surface is new, painted with the frame on screen.
    SDL_SetWindowSize(window, 700, 500);
    // After a resize the old surface pointer may no longer be valid, so the surface is fetched
    // again after repainting.
    frames.repaint(0, true);
    surface = SDL_GetWindowSurface(window);
    ASSERT_EQ(surface->w, 700);
    EXPECT_EQ(colour(*surface, 2, 2), 0x010203u);
    // Outside the 512 by 384 layout, the larger surface keeps the background colour.
    EXPECT_EQ(colour(*surface, 650, 450), 0xD4D0C8u);
}

TEST(SdlBackend, OneReadTakesWhatWasQueuedWhenItBeganWithoutTheMotionsOfLeaving) {
    display::OpenedWindow opened = open_offscreen();
    ASSERT_NE(opened.backend, nullptr) << opened.obstacle;
    display::WindowBackend& backend = *opened.backend;
    // Empties whatever opening the window queued, so that only the pushed events are counted.
    moves_read(backend);

    // More than one take's worth, the leaving's motion at the end of a take and within one.
    for (int i = 0; i < 63; ++i) {
        push(motion(10 + i, 20));
    }
    push(motion(300, 383));
    push(leave());
    push(motion(40, 50));
    push(motion(300, 383));
    push(leave());
    const auto moves = moves_read(backend);
    // 63 numbered moves plus (40, 50) make 64. Both motions to (300, 383) are left out because
    // each one comes just before a leave.
    ASSERT_EQ(moves.size(), 64u);
    EXPECT_EQ(moves.front(), (std::pair{10, 20}));
    // moves[62] is the last numbered move: x 10 + 62 = 72.
    EXPECT_EQ(moves[62], (std::pair{72, 20}));
    EXPECT_EQ(moves.back(), (std::pair{40, 50}));

    // What comes while a read goes on waits for the next read.
    int read = 0;
    push(motion(1, 1));
    backend.read_input([&](const display::WindowInput&) {
        ++read;
        // This motion is queued while the read is still going on, so the same read does not
        // deliver it. read stays at 1.
        push(motion(2, 2));
    });
    EXPECT_EQ(read, 1);
    EXPECT_EQ(moves_read(backend), (std::vector<std::pair<int, int>>{{2, 2}}));
}

TEST(SdlBackend, TheWaitEndsAtItsDeadlineOrWhenInputIsQueued) {
    display::OpenedWindow opened = open_offscreen();
    ASSERT_NE(opened.backend, nullptr) << opened.obstacle;
    display::WindowBackend& backend = *opened.backend;
    moves_read(backend);

    Clock::time_point start = Clock::now();
    backend.sleep_until_input(start + 60ms);
    // With nothing queued, the wait lasts at least until its deadline.
    EXPECT_GE(Clock::now() - start, 60ms);

    start = Clock::now();
    // A deadline already past returns at once, both before start and exactly at start.
    backend.sleep_until_input(start - 1s);
    backend.sleep_until_input(start);
    EXPECT_LT(Clock::now() - start, 5s) << "a deadline past ends the wait at once";

    push(motion(3, 4));
    start = Clock::now();
    backend.sleep_until_input(start + 30s);
    EXPECT_LT(Clock::now() - start, 15s) << "queued input ends the wait";
    // The wait only looks at the queue: the motion that ended it is still there for the next read.
    EXPECT_EQ(moves_read(backend), (std::vector<std::pair<int, int>>{{3, 4}}))
        << "and stays queued for the read";
}

}  // namespace
