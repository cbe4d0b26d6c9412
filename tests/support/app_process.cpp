/*
 * Starts a program as a child process with its standard error going to an unlinked temporary file,
 * and lets a test signal, suspend, resume, wait for and end it. The constructor builds the
 * argument list as prefix, then the program or the command under test, then the arguments, and
 * hands it to start_child. wait_for_exit polls waitpid and caches the first status in status_.
 * has_exited, terminate and the destructor all go through that cache, so the child is reaped only
 * once. With own_process_group, every signal goes to the whole process group.
 */
#include "app_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "harness_common.h"

#ifndef ENGINE_CYCLE_BINARY
#error "ENGINE_CYCLE_BINARY must name the program under test"
#endif

namespace window_test {

namespace {

// The program's own build, or the command ENGINE_CYCLE_TEST_COMMAND names (its words split at
// spaces), e.g. the Windows build under Wine.
std::vector<std::string> program_under_test() {
    const char* command = std::getenv("ENGINE_CYCLE_TEST_COMMAND");
    if (command == nullptr || *command == '\0') {
        return {ENGINE_CYCLE_BINARY};
    }
    // A command of only spaces passes the empty check above but yields no words, so the returned
    // list is empty.
    std::vector<std::string> words;
    std::istringstream text(command);
    for (std::string word; text >> word;) {
        words.push_back(word);
    }
    return words;
}

}  // namespace

std::string ExitStatus::describe() const {
    // For example, a normal exit with 3 reads "exit status 3", and a kill reads "signal 9"
    // followed by the C library's text for that signal.
    return exited ? "exit status " + std::to_string(code)
                  : "signal " + std::to_string(code) + " (" + strsignal(code) + ")";
}

AppProcess::AppProcess(const Options& options) : group_(options.own_process_group) {
    char path[] = "/tmp/engine-cycle-stderr-XXXXXX";
    stderr_fd_ = mkstemp(path);
    if (stderr_fd_ < 0) {
        harness_failure("mkstemp: " + std::string(std::strerror(errno)));
    }
    // Unlinked at once, the file lives only as long as open descriptors refer to it, so nothing is
    // left in /tmp; it is still read through stderr_fd_.
    unlink(path);
    // The prefix comes first so that a wrapper such as valgrind runs the program and its
    // arguments.
    std::vector<std::string> args = options.command_prefix;
    if (options.program.empty()) {
        const std::vector<std::string> command = program_under_test();
        args.insert(args.end(), command.begin(), command.end());
    } else {
        args.push_back(options.program);
    }
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    ChildOptions child;
    child.display = options.display;
    child.stderr_fd = stderr_fd_;
    child.extra_env = options.extra_env;
    child.own_process_group = options.own_process_group;
    pid_ = start_child(std::move(args), child);
}

AppProcess::~AppProcess() {
    // Kill and reap only a child that was started (pid_ > 0) and whose status was never collected;
    // this is the member signal, so a group is killed whole.
    if (!status_ && pid_ > 0) {
        signal(SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (stderr_fd_ >= 0) {
        close(stderr_fd_);
    }
}

void AppProcess::signal(int number) {
    // kill with a negative pid sends the signal to every process in the process group numbered
    // pid_.
    kill(group_ ? -pid_ : pid_, number);
}

bool AppProcess::has_exited() {
    // A zero timeout makes one non-blocking waitpid check.
    return wait_for_exit(0ms).has_value();
}

std::optional<ExitStatus> AppProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        int status = 0;
        // WNOHANG returns 0 while the child runs; the loop retries every 2 ms until the deadline.
        // Later calls return the cached status without calling waitpid again.
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            ExitStatus result;
            result.exited = WIFEXITED(status);
            result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
            status_ = result;
            break;
        }
        if (Clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    return status_;
}

std::string AppProcess::stderr_text() const {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // pread leaves the descriptor's file offset untouched, so the whole output can be read
        // again each time while it grows.
        const ssize_t got = pread(stderr_fd_, buffer, sizeof buffer, offset);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
    return text;
}

void AppProcess::suspend() {
    signal(SIGSTOP);
    // SIGSTOP takes effect asynchronously; wait until the process is really stopped.
    const auto deadline = Clock::now() + 2s;
    while (Clock::now() < deadline) {
        char path[64];
        // The third field of /proc/<pid>/stat is the state letter; 'T' is stopped and 't' is
        // stopped by tracing. A missing file means the process is gone, and after 2 s it returns
        // without confirming the stop.
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid_));
        FILE* stat = std::fopen(path, "r");
        if (stat == nullptr) {
            return;
        }
        int pid = 0;
        char name[256];
        char state = '?';
        const int read = std::fscanf(stat, "%d %255s %c", &pid, name, &state);
        std::fclose(stat);
        if (read == 3 && (state == 'T' || state == 't')) {
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

void AppProcess::resume() {
    signal(SIGCONT);
}

void AppProcess::terminate(std::chrono::milliseconds grace) {
    // An already ended program needs no SIGTERM, but in group mode any helpers still in its group
    // are killed.
    if (has_exited()) {
        if (group_) {
            signal(SIGKILL);  // helpers it left behind
        }
        return;
    }
    signal(SIGTERM);
    // SIGTERM first; if the program outlasts the grace period it is killed and waited for once
    // more, within a bounded time.
    if (!wait_for_exit(grace)) {
        signal(SIGKILL);
        wait_for_exit(patience(5s));
    } else if (group_) {
        signal(SIGKILL);
    }
}

}  // namespace window_test
