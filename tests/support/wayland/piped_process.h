#pragma once

// A helper program run with its standard input and output on pipes of ours, in the environment
// of a compositor session: a screenshot read from its output, a device driven line by line.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace window_test {

// This process's environment with every window system's setting dropped and `settings`
// (NAME=value) added: a child meets only the session it is given.
std::vector<std::string> session_environment(const std::vector<std::string>& settings);

class PipedProcess {
public:
    // Standard error goes to `stderr_path` (empty: /dev/null).
    PipedProcess(std::vector<std::string> args, const std::vector<std::string>& environment,
                 const std::string& stderr_path = "");
    ~PipedProcess();  // ends it if it still runs
    PipedProcess(const PipedProcess&) = delete;
    PipedProcess& operator=(const PipedProcess&) = delete;

    // False once the program has gone.
    bool write_line(const std::string& line);
    // The next line it writes (without the newline); nothing at its end or after `timeout`.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // Everything it writes until it ends, and its wait status.
    std::string read_to_end(int* wait_status);
    // Closes its standard input, which tells a line-driven helper to end, and reaps it.
    void finish(std::chrono::milliseconds grace);

private:
    void reap(std::chrono::milliseconds grace);

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string pending_;  // read but not yet returned
};

}  // namespace window_test
