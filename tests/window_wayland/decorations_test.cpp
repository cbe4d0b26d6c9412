// Where the compositor offers no server-side decorations, as GNOME's does not, the window is
// decorated on its own side through libdecor's plugin: a title bar above the picture, and a
// close request that still ends the program. Shown here on sway with its decorations hidden
// from the program.
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(WaylandDecorations, WithoutTheCompositorsTheWindowDrawsItsOwnPlaysAndCloses) {
    SwaySession& session = shared_wayland_desktop().session;
    const std::string runtime_dir = setting(session.client_settings(), "XDG_RUNTIME_DIR");
    const std::string compositor =
        runtime_dir + "/" + setting(session.client_settings(), "WAYLAND_DISPLAY");
    HiddenGlobalProxy proxy(runtime_dir + "/no-decorations", compositor,
                            "zxdg_decoration_manager_v1");

    AppProcess::Options options;
    options.extra_env = session.client_settings();
    options.extra_env.push_back("WAYLAND_DISPLAY=" + proxy.socket_path());
    AppProcess app(options);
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
    const auto first = frame_now();
    ASSERT_TRUE(first) << "no built-in frame below the title bar";
    std::optional<int> later;
    for (int shot = 0; shot < 40 && (!later || later == first); ++shot) {
        later = frame_now();
    }
    EXPECT_TRUE(later && later != first) << "the picture stayed at frame " << *first;

    EXPECT_EQ(session.command("[app_id=engine-cycle] kill"), "");
    EXPECT_EQ(clean_end(app, "the close request"), "");
}

}  // namespace
}  // namespace window_test
