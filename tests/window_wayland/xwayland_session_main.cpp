// Runs a command, the X11 window tests, against the XWayland server of a headless sway session
// of its own, which ENGINE_CYCLE_TEST_DISPLAY names to it; exits as the command does.
#include <spawn.h>
#include <sys/wait.h>

#include <exception>
#include <iostream>

#include "harness_common.h"
#include "piped_process.h"
#include "sway_session.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: xwayland-session COMMAND [ARGUMENT...]\n";
        return 2;
    }
    try {
        window_test::SwaySession session(window_test::SwaySession::Options{.xwayland = true});
        std::cout << "XWayland of a headless sway on " << session.x_display() << std::endl;
        std::vector<std::string> args(argv + 1, argv + argc);
        std::vector<std::string> environment =
            window_test::session_environment({"ENGINE_CYCLE_TEST_DISPLAY=" + session.x_display()});
        pid_t pid = -1;
        const int failed =
            posix_spawnp(&pid, argv[1], nullptr, nullptr, window_test::argv_of(args).data(),
                         window_test::argv_of(environment).data());
        if (failed != 0) {
            std::cerr << "cannot start " << argv[1] << "\n";
            return 2;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 2;
    }
}
