#pragma once

#include <optional>
#include <span>
#include <string>

namespace app {

// What the program answers to its command line before any window opens.
struct CommandLineAnswer {
    bool open_window = false;     // true only with no arguments at all
    int exit_status = 0;          // 0 for --help and --version, 2 for anything else
    std::string standard_output;  // the usage or the version line
    std::string standard_error;   // one line naming the first argument not understood
};

// Answers the arguments that follow the program name. --help wins over --version; any other
// argument, wherever it stands, is refused.
CommandLineAnswer answer_command_line(std::span<const char* const> arguments);

// Writes the answer to the standard streams and returns its exit status; a failed write to
// standard output ends with status 1.
int write_to_standard_streams(const CommandLineAnswer& answer);

// Shows the answer to argv where its user looks and returns the exit status, or nothing when the
// window should open.
std::optional<int> follow_command_line(int argc, const char* const argv[]);

}  // namespace app
