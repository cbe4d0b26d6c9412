// Without a display the program says so in one line and ends with status 1, instead of
// running on some other video driver where nobody sees it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "x_harness.h"

namespace window_test {
namespace {

struct Report {
    std::optional<ExitStatus> status;
    std::string stderr_text;
};

Report run_with(const std::string& display, std::vector<std::string> extra_env = {}) {
    AppProcess::Options options;
    options.display = display;
    options.extra_env = std::move(extra_env);
    AppProcess app(options);
    // Generous: a failure report takes milliseconds; a program that runs on anyway is killed here.
    Report report;
    report.status = app.wait_for_exit(patience(10s));
    report.stderr_text = app.stderr_text();
    return report;
}

void expect_cannot_open(const Report& report) {
    ASSERT_TRUE(report.status) << "the program kept running without a display; stderr: "
                               << report.stderr_text;
    EXPECT_TRUE(report.status->exited && report.status->code == 1) << report.status->describe();
    const std::string prefix = "engine-cycle: cannot open the window: ";
    EXPECT_EQ(report.stderr_text.rfind(prefix, 0), 0u) << report.stderr_text;
    EXPECT_GT(report.stderr_text.size(), prefix.size() + 1) << "no reason given";
    ASSERT_FALSE(report.stderr_text.empty());
    EXPECT_EQ(report.stderr_text.find('\n'), report.stderr_text.size() - 1)
        << "not exactly one line: " << report.stderr_text;
}

TEST(FailureReport, NoDisplaySetIsOneLineAndStatusOne) {
    const Report report = run_with("");
    expect_cannot_open(report);
    EXPECT_EQ(report.stderr_text,
              "engine-cycle: cannot open the window: no display (neither WAYLAND_DISPLAY nor "
              "DISPLAY is set)\n");
}

// A Wayland session whose compositor is gone, and no X display to fall back on.
TEST(FailureReport, AWaylandDisplayWithNoCompositorIsNamed) {
    const Report report =
        run_with("", {"WAYLAND_DISPLAY=engine-cycle-no-such-display", "XDG_RUNTIME_DIR=/tmp"});
    expect_cannot_open(report);
    EXPECT_EQ(report.stderr_text,
              "engine-cycle: cannot open the window: cannot connect to the Wayland display "
              "\"engine-cycle-no-such-display\"\n");
}

// Both displays named, neither reachable: the user hears of both.
TEST(FailureReport, NeitherReachableDisplayIsLeftUnsaid) {
    const Report report =
        run_with(":987", {"WAYLAND_DISPLAY=engine-cycle-no-such-display", "XDG_RUNTIME_DIR=/tmp"});
    expect_cannot_open(report);
    EXPECT_EQ(report.stderr_text,
              "engine-cycle: cannot open the window: cannot connect to the Wayland display "
              "\"engine-cycle-no-such-display\"; cannot connect to the X display \":987\"\n");
}

TEST(FailureReport, DisplayWithNoServerIsOneLineAndStatusOne) {
    const Report report = run_with(":987");
    expect_cannot_open(report);
    EXPECT_EQ(report.stderr_text,
              "engine-cycle: cannot open the window: cannot connect to the X display \":987\"\n");
}

TEST(FailureReport, NoDisplayAndNoUserSessionDirectoryIsStillOneLine) {
    expect_cannot_open(run_with("", {"XDG_RUNTIME_DIR=/nonexistent"}));
}

// A server whose colour depth the window surface cannot hold, and no other way to draw there.
TEST(FailureReport, AnUnusableColourDepthIsNamed) {
    XvfbServer server("800x600x8");
    const Report report = run_with(server.display_name());
    ASSERT_TRUE(report.status) << "the program kept running; stderr: " << report.stderr_text;
    EXPECT_TRUE(report.status->exited && report.status->code == 1) << report.status->describe();
    EXPECT_EQ(report.stderr_text,
              "engine-cycle: cannot draw into the window: the X display's colour depth of 8 bits "
              "is not supported\n");
}

// The program carries its frames; one that does not decode is named, and the program ends
// when loading reaches it, though frame 0 is on screen by then.
TEST(FailureReport, ADamagedBuiltInFrameIsNamedInOneLineAndStatusOne) {
    AppProcess::Options options;
    options.display = shared_server().display_name();
    options.program = DAMAGED_FRAME_BINARY;
    AppProcess app(options);
    const auto status = app.wait_for_exit(patience(10s));
    const std::string text = app.stderr_text();
    ASSERT_TRUE(status) << "the program kept running with a damaged frame; stderr: " << text;
    EXPECT_TRUE(status->exited && status->code == 1) << status->describe();
    const std::string prefix = "engine-cycle: frame 7 does not decode: ";
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_GT(text.size(), prefix.size() + 1) << "no reason given";
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "not exactly one line: " << text;
}

// The X server going away under the running program (a closed session, a crashed server) ends
// it promptly, without a crash signal.
TEST(FailureReport, TheXServerGoingAwayEndsTheProgram) {
    Desktop server;
    AppProcess::Options options;
    options.display = server.display_name();
    // The program ends from inside Xlib's I/O error handler, leaving everything allocated;
    // in the sanitizer build that is no leak to report.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.extra_env = {"ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                         ":detect_leaks=0"};
    AppProcess app(options);
    {
        XSession x(server.display_name());
        ASSERT_NE(x.find_window_of(app.pid(), patience(20s)), 0u) << app.stderr_text();
    }
    server.kill_now();
    const auto status = app.wait_for_exit(patience(5s));
    ASSERT_TRUE(status) << "the program kept running without its X server";
    EXPECT_TRUE(status->exited) << status->describe() << "; stderr: " << app.stderr_text();
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(app.stderr_text(), "engine-cycle: lost the connection to the X server\n");
}

}  // namespace
}  // namespace window_test
