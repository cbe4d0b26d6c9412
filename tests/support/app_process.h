#pragma once

// The program under test (or any other), started as a separate process on a given display.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace window_test {

struct ExitStatus {
    bool exited = false;  // false: ended by a signal
    int code = -1;        // exit status, or the signal number
    std::string describe() const;
};

// Started with the given DISPLAY (empty: DISPLAY unset) and nothing else of the caller's
// display environment. Its standard error is kept for inspection. Killed when destroyed if it
// is still running.
class AppProcess {
public:
    struct Options {
        std::string display;
        std::vector<std::string> command_prefix;  // e.g. valgrind and its options
        std::vector<std::string> extra_env;       // NAME=value
        std::string program;  // empty: the engine-cycle under test (see ENGINE_CYCLE_TEST_COMMAND)
        std::vector<std::string> arguments;
        // Its own process group, ended as a whole: for programs that start helpers.
        bool own_process_group = false;
    };
    explicit AppProcess(const Options& options);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Waits up to `timeout` for the program to end; nothing if it is still running.
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds timeout);
    bool has_exited();
    std::string stderr_text() const;
    // Suspends and resumes the process (so that input piles up for one round of processing).
    void suspend();
    void resume();
    // Asks the process to end (SIGTERM) and kills it after `grace`.
    void terminate(std::chrono::milliseconds grace);

private:
    void signal(int number);

    pid_t pid_ = -1;
    bool group_ = false;
    int stderr_fd_ = -1;
    std::optional<ExitStatus> status_;
};

}  // namespace window_test
