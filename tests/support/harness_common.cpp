/*
 * Implements the helpers the whole harness shares: the slowdown factor for its waits, the
 * merged-moves switch, its failure exception, and the starting and stopping of child processes.
 * start_child forks a child that dies with the test process, sees only the display it is given and
 * has its standard streams on /dev/null or the given descriptor. stop_child asks the child to end
 * and reaps it.
 */
#include "harness_common.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace window_test {

std::chrono::milliseconds patience(std::chrono::milliseconds normal) {
    // Read once per process. An unset, non-numeric or non-positive value gives 1; a value of 4
    // turns patience(20s) into 80 s.
    static const int factor = [] {
        const char* text = std::getenv("ENGINE_CYCLE_TEST_SLOWDOWN");
        const int value = text != nullptr ? std::atoi(text) : 1;
        return std::max(value, 1);
    }();
    return normal * factor;
}

bool system_merges_moves() {
    const char* text = std::getenv("ENGINE_CYCLE_TEST_MERGES_MOVES");
    return text != nullptr && std::string(text) == "1";
}

void harness_failure(const std::string& what) {
    throw std::runtime_error("window test harness: " + what);
}

std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

int start_child(std::vector<std::string> args, const ChildOptions& options) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        harness_failure("fork: " + std::string(std::strerror(errno)));
    }
    if (pid == 0) {
        // The parent may have died between fork and prctl, and then no death signal would ever
        // come, so a changed parent pid ends the child at once.
        prctl(PR_SET_PDEATHSIG, options.death_signal);
        if (getppid() != parent) {
            _exit(127);
        }
        if (options.own_process_group) {
            setpgid(0, 0);
        }
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(options.stderr_fd >= 0 ? options.stderr_fd : devnull, STDERR_FILENO);
        // The child meets only the display it is given: no other window system to fall back on.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"}) {
            unsetenv(name);
        }
        if (!options.display.empty()) {
            setenv("DISPLAY", options.display.c_str(), 1);
        }
        for (const std::string& assignment : options.extra_env) {
            // putenv keeps the pointer it is given; the strings live in the child's copy of
            // options until execvp replaces the process.
            putenv(const_cast<char*>(assignment.c_str()));
        }
        std::vector<char*> argv = argv_of(args);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; 127 is the status a shell gives for a command it cannot
        // run.
        _exit(127);
    }
    // The group is set in both processes, so it exists whichever of the two runs first after fork.
    if (options.own_process_group) {
        setpgid(pid, pid);
    }
    return pid;
}

void stop_child(int pid) {
    kill(pid, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + 5s;
    // Polled every 5 ms; after 5 s without an exit the child is killed, and the wait then blocks
    // until it is reaped.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
}

}  // namespace window_test
