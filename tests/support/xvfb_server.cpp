/*
 * Starts a private Xvfb and learns its display number through a pipe whose write end is named to
 * it with -displayfd, waiting up to the deadline patience(20s) gives. kill_now, suspend and resume
 * signal that process by pid; kill_now then sets pid_ to -1, so later calls and the destructor do
 * nothing, as they also do for a server only named through Running.
 */
#include "xvfb_server.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "harness_common.h"

namespace window_test {

XvfbServer::XvfbServer(const std::string& screen) {
    int ready[2];
    if (pipe(ready) != 0) {
        harness_failure("pipe: " + std::string(std::strerror(errno)));
    }
    ChildOptions options;
    options.death_signal = SIGTERM;
    pid_ = start_child({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                        "-nolisten", "tcp", "-noreset"},
                       options);
    // Closing this process's copy of the write end lets read return 0 once no writer is left,
    // instead of blocking.
    close(ready[1]);
    // Xvfb writes its display number and a newline once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + patience(20s);
    // The number may arrive in pieces, so reading goes on until the newline: "1\n" gives the name
    // ":1".
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd{ready[0], POLLIN, 0};
        // poll waits at most the time left; on timeout or error the server is stopped before the
        // failure is reported.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            close(ready[0]);
            kill_now();
            harness_failure("Xvfb did not start within 20 s");
        }
        char buffer[32];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0) {
            close(ready[0]);
            kill_now();
            harness_failure("Xvfb ended before it was ready (is it installed?)");
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    display_ = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer() {
    kill_now();
}

void XvfbServer::kill_now() {
    if (pid_ > 0) {
        // A stopped server would not hear the request to end until let go on.
        kill(pid_, SIGCONT);
        stop_child(pid_);
        pid_ = -1;
    }
}

void XvfbServer::suspend() {
    if (pid_ > 0) {
        kill(pid_, SIGSTOP);
    }
}

void XvfbServer::resume() {
    if (pid_ > 0) {
        kill(pid_, SIGCONT);
    }
}

}  // namespace window_test
