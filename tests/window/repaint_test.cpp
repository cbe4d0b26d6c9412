// Repaints after exposures put the frame back without ever showing the background in the
// picture area: windows dragged across it leave no grey flashes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "viewer.h"

namespace window_test {
namespace {

// True when most of a row of the picture area shows the client background.
bool shows_background(const std::vector<std::uint32_t>& row, int tolerance) {
    // Pixels are compared channel by channel with this value; bits above the low 24 are never
    // looked at.
    constexpr std::uint32_t kBackground = 0xD4D0C8;
    std::size_t grey = 0;
    for (const std::uint32_t pixel : row) {
        bool near = true;
        // A pixel counts as background only when all three 8-bit channels lie within the
        // tolerance; with tolerance 2, one channel off by 3 rules it out.
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF);
            const int b = static_cast<int>((kBackground >> shift) & 0xFF);
            near = near && std::abs(a - b) <= tolerance;
        }
        grey += near ? 1 : 0;
    }
    // Strictly more than half: in a 508-pixel row, 255 near pixels count as background, 254 do
    // not.
    return grey > row.size() / 2;
}

TEST(Repaint, ExposuresNeverShowTheBackgroundInThePictureArea) {
    Viewer viewer(shared_server().display_name());
    ASSERT_TRUE(viewer.next_frame(-1, 5s));
    ASSERT_EQ(viewer.next_frames(viewer.frame_now().value_or(-1), 2, 2s).size(), 2u);
    const int tolerance = shared_server().kind().channel_tolerance();

    // The thread sends full-area exposures about every millisecond on its own connection, so
    // repaints keep coming while this thread reads the screen.
    std::atomic<bool> stop{false};
    std::thread exposer([&] {
        XSession x(shared_server().display_name());
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = viewer.window();
        expose.xexpose.width = 512;
        expose.xexpose.height = 384;
        while (!stop) {
            XSendEvent(x.display(), viewer.window(), False, ExposureMask, &expose);
            x.sync();
            std::this_thread::sleep_for(1ms);
        }
    });
    int reads = 0;
    int grey = 0;
    const auto until = Clock::now() + 3s;
    while (Clock::now() < until) {
        const auto row = viewer.x().capture(viewer.window(), kInnerLeft, 200, 508, 1);
        // A failed capture is skipped uncounted, so reads counts only rows actually compared.
        if (row.empty()) {
            continue;
        }
        ++reads;
        grey += shows_background(row, tolerance) ? 1 : 0;
    }
    // The thread loops until this flag is set, so setting it must come before the join.
    stop = true;
    exposer.join();
    std::cout << grey << " of " << reads << " reads during repaints showed the background\n";
    EXPECT_GT(reads, 100);
    EXPECT_EQ(grey, 0);
    EXPECT_EQ(viewer.end_cleanly(), "");
}

}  // namespace
}  // namespace window_test
