/*
 * Starts a helper with posix_spawnp, its standard input and output tied to two pipes, then talks
 * to it in lines: write_line sends one, and read_line gathers output in pending_ until a newline
 * or a deadline. read_to_end and finish both close the helper's input first, then read or wait,
 * and reap gives a grace period before SIGKILL. pid_, to_child_ and from_child_ are set to -1 once
 * handled, so the destructor's finish after either of them does only what is left.
 * session_environment builds the environment such a helper is given.
 */
#include "piped_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "harness_common.h"

extern char** environ;

namespace window_test {

namespace {

// The name part of a NAME=value setting: everything before the first '=', or the whole text when
// there is none.
std::string name_of(const std::string& setting) {
    return setting.substr(0, setting.find('='));
}

}  // namespace

// An entry of environ is dropped if its name is a window-system variable or is set again in
// `settings`, and the settings go at the end. For example, with DISPLAY=:0 and HOME=/root
// inherited and settings {"HOME=/tmp/s"}, the result is just HOME=/tmp/s.
std::vector<std::string> session_environment(const std::vector<std::string>& settings) {
    static const char* const kWindowSystem[] = {"DISPLAY",    "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                                "XAUTHORITY", "SDL_VIDEODRIVER", "SWAYSOCK",
                                                "I3SOCK",     "XDG_RUNTIME_DIR"};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string name = name_of(*entry);
        bool dropped = false;
        for (const char* window_system : kWindowSystem) {
            dropped = dropped || name == window_system;
        }
        for (const std::string& setting : settings) {
            dropped = dropped || name == name_of(setting);
        }
        if (!dropped) {
            environment.emplace_back(*entry);
        }
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

PipedProcess::PipedProcess(std::vector<std::string> args,
                           const std::vector<std::string>& environment,
                           const std::string& stderr_path) {
    int input[2];
    int output[2];
    // Both pipes are close-on-exec, so only the copies made below as the child's stdin and stdout
    // reach the program; dup2 leaves the copies it makes open across exec.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        harness_failure("pipe2: " + std::string(std::strerror(errno)));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // Standard error is appended to the given file, created with mode 0600 if absent, and is not
    // shared with the tests.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     stderr_path.empty() ? "/dev/null" : stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // A helper must die of a write to a reader that has gone, as programs usually do.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> environment_copy = environment;
    std::vector<char*> argv = argv_of(args);
    std::vector<char*> envp = argv_of(environment_copy);
    const int failed =
        posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent keeps only its own ends. If it held the child's write end open, read() would
    // never see end of file once the helper exits.
    close(input[0]);
    close(output[1]);
    to_child_ = input[1];
    from_child_ = output[0];
    // On a failed spawn both remaining ends are closed before the failure is reported.
    if (failed != 0) {
        close(to_child_);
        close(from_child_);
        harness_failure("cannot start " + args[0] + ": " + std::strerror(failed));
    }
}

PipedProcess::~PipedProcess() {
    finish(std::chrono::milliseconds(0));
}

// True only when the whole line went out in one write; any error or short write gives false.
bool PipedProcess::write_line(const std::string& line) {
    const std::string text = line + "\n";
    // A write to a helper that has ended raises SIGPIPE: held back here and taken away below,
    // so that it neither ends the tests nor changes what the programs they start inherit.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    const ssize_t written = write(to_child_, text.data(), text.size());
    const bool broken = written < 0 && errno == EPIPE;
    if (broken) {
        const timespec no_wait{0, 0};
        // The zero timeout takes a SIGPIPE that is now pending for this thread off the queue, so
        // restoring the mask below does not deliver it.
        sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written == static_cast<ssize_t>(text.size());
}

// The deadline covers the whole call, across several reads. Whole lines come from pending_ first,
// and what follows the first newline stays there for the next call: pending_ "ok\nrea" returns
// "ok" and keeps "rea".
std::optional<std::string> PipedProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{from_child_, POLLIN, 0};
        // A deadline already past, a poll timeout or a poll error all give nothing. With a zero
        // timeout and no whole line pending, no poll is made.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[256];
        const ssize_t got = read(from_child_, buffer, sizeof buffer);
        // End of file (the helper closed its output) or a read error ends the call with nothing,
        // and any partial line stays in pending_.
        if (got <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

// Closing the helper's input first lets a helper that reads until its input ends finish. Then
// everything up to end of file is gathered, starting with what read_line had buffered, and the
// helper is reaped.
std::string PipedProcess::read_to_end(int* wait_status) {
    close(to_child_);
    to_child_ = -1;
    std::string text = std::move(pending_);
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from_child_, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    // With pid_ cleared, later finish and reap calls do not wait for this child again.
    pid_ = -1;
    if (wait_status != nullptr) {
        *wait_status = status;
    }
    return text;
}

// The output pipe stays open until the helper is reaped, so a helper that writes while ending does
// not meet a closed reader.
void PipedProcess::finish(std::chrono::milliseconds grace) {
    if (to_child_ >= 0) {
        close(to_child_);
        to_child_ = -1;
    }
    reap(grace);
    if (from_child_ >= 0) {
        close(from_child_);
        from_child_ = -1;
    }
}

// Polls every 2 ms without blocking until the child has exited or the grace is over, then kills
// the child and waits for it. With a grace of 0, as from the destructor, a child still running is
// killed at once, and one already exited is simply reaped.
void PipedProcess::reap(std::chrono::milliseconds grace) {
    if (pid_ <= 0) {
        return;
    }
    const auto deadline = Clock::now() + grace;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
}

}  // namespace window_test
