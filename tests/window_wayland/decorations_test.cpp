// A compositor without all sway offers, shown on sway with one of its globals hidden from the
// program. Where it offers no server-side decorations, as GNOME's does not, the window is
// decorated on its own side through libdecor's plugin: a title bar above the picture, whose
// clicks never reach the picture, and a close request that still ends the program. Where it has no
// desktop shell, no window can be made there: the program says so in one line and ends with
// status 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "hidden_global_proxy.h"
#include "screenshot.h"
#include "wayland_viewer.h"

namespace window_test {
namespace {

// The value of `name` among `settings` (NAME=value).
std::string setting(const std::vector<std::string>& settings, const std::string& name) {
    for (const std::string& entry : settings) {
        if (entry.rfind(name + "=", 0) == 0) {
            return entry.substr(name.size() + 1);
        }
    }
    return "";
}

// The session's compositor without the global `interface`, at a socket of its own.
std::unique_ptr<HiddenGlobalProxy> compositor_without(SwaySession& session,
                                                      const std::string& interface) {
    const std::string runtime_dir = setting(session.client_settings(), "XDG_RUNTIME_DIR");
    const std::string compositor =
        runtime_dir + "/" + setting(session.client_settings(), "WAYLAND_DISPLAY");
    return std::make_unique<HiddenGlobalProxy>(runtime_dir + "/no-" + interface, compositor,
                                               interface);
}

// The program's options to start on `proxy` instead of the session's compositor.
AppProcess::Options on_proxy(SwaySession& session, const HiddenGlobalProxy& proxy) {
    AppProcess::Options options;
    options.extra_env = session.client_settings();
    options.extra_env.push_back("WAYLAND_DISPLAY=" + proxy.socket_path());
    return options;
}

TEST(WaylandDecorations, WithoutTheCompositorsTheWindowDrawsItsOwnPlaysAndCloses) {
    SwaySession& session = shared_wayland_desktop().session;
    const auto proxy = compositor_without(session, "zxdg_decoration_manager_v1");
    AppProcess app(on_proxy(session, *proxy));
    // sway sees the window's client as the proxy's process: this one.
    const auto view =
        session.wait_for_view(getpid(), patience(20s), 200ms, [&] { return app.has_exited(); });
    ASSERT_TRUE(view) << "no window; stderr: " << app.stderr_text();
    EXPECT_EQ(view->title, kCaption);
    EXPECT_EQ(view->width, 512);
    ASSERT_GT(view->height, 384) << "no title bar of the window's own above the picture";

    // The picture lies below the title bar, and plays.
    const int picture_top = view->y + view->height - 384;
    const auto frame_now = [&] {
        return FrameCatalog::built_in().identify(
            screenshot(session, view->x + kInnerLeft, picture_top + kInnerTop,
                       FrameCatalog::kVisibleWidth, FrameCatalog::kVisibleHeight));
    };
    // "" once the picture moved on from what it showed first; else what it did.
    const auto plays_on = [&]() -> std::string {
        const auto first = frame_now();
        if (!first) {
            return "no built-in frame below the title bar";
        }
        std::optional<int> later;
        for (int shot = 0; shot < 40 && (!later || later == first); ++shot) {
            later = frame_now();
        }
        return later && later != first ? ""
                                       : "the picture stayed at frame " + std::to_string(*first);
    };
    ASSERT_EQ(plays_on(), "");

    // The pointer moving over the title bar and clicking there is the decorations' business,
    // never the picture's below it: a double-click there neither ends the program nor stops
    // the cycle.
    SeatPointer& pointer = shared_wayland_desktop().pointer;
    const int title_bar_middle = view->y + (picture_top - view->y) / 2;
    pointer.move_to(view->x + 100, title_bar_middle);
    pointer.move_to(view->x + 104, title_bar_middle);
    pointer.click();
    pointer.click();
    EXPECT_FALSE(app.wait_for_exit(patience(1s)))
        << "a double-click on the title bar ended the program";
    EXPECT_EQ(plays_on(), "") << "after a double-click on the title bar";

    EXPECT_EQ(session.command("[app_id=engine-cycle] kill"), "");
    EXPECT_EQ(clean_end(app, "the close request"), "");
}

TEST(WaylandDecorations, WithoutADesktopShellTheProgramSaysSoAndEndsWithStatusOne) {
    SwaySession& session = shared_wayland_desktop().session;
    const auto proxy = compositor_without(session, "xdg_wm_base");
    AppProcess app(on_proxy(session, *proxy));
    const auto status = app.wait_for_exit(patience(10s));
    ASSERT_TRUE(status) << "the program kept running; stderr: " << app.stderr_text();
    EXPECT_TRUE(status->exited && status->code == 1) << status->describe();
    EXPECT_EQ(app.stderr_text(),
              "engine-cycle: cannot open the window: the Wayland compositor does not offer "
              "xdg_wm_base\n");
}

}  // namespace
}  // namespace window_test
