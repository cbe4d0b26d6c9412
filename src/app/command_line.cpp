/*
 * Answers the command line before any window opens: answer_command_line turns the arguments into a
 * CommandLineAnswer, and follow_command_line hands any answer that is not a window request to
 * show_answer. write_to_standard_streams is the plain printing that show_answer may use. Only an
 * empty argument list opens the window; any other list yields an exit status instead.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/answer_output.h"

namespace app {

namespace {

constexpr std::string_view kUsage =
    "Usage: engine-cycle [--help | --version]\n"
    "Plays an endless cycle of pictures of a running four-cylinder engine in a window.\n"
    "\n"
    "Keys:\n"
    "  +             run forwards (main keyboard or keypad)\n"
    "  -             run backwards\n"
    "  /             stop on the frame reached, or step one frame back\n"
    "  * or Space    stop on the frame reached, or step one frame forward\n"
    "  Esc           quit\n"
    "Mouse over the picture:\n"
    "  move          set the pace: faster towards the top or left edge\n"
    "  click         scrub mode on or off: moving down steps forwards, up steps back\n"
    "  double-click  quit\n"
    "\n"
    "Options:\n"
    "  --help        print this help and exit\n"
    "  --version     print the version and exit\n"
    "\n"
    "The manual page engine-cycle(6) says more.\n";

// The argument as it can be shown on one line: control bytes become \xNN.
std::string printable(std::string_view argument) {
    std::string shown;
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL are escaped, so a tab becomes \x09 and an escape byte \x1b; bytes
        // from 0x80 up pass through unchanged, which keeps UTF-8 arguments readable.
        if (byte < 0x20 || byte == 0x7F) {
            constexpr std::string_view kHex = "0123456789abcdef";
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

CommandLineAnswer answer_command_line(std::span<const char* const> arguments) {
    CommandLineAnswer answer;
    // No arguments is the only way to the window; follow_command_line also gives an empty span for
    // argc of 0 or 1.
    if (arguments.empty()) {
        answer.open_window = true;
        return answer;
    }
    bool help = false;
    // The first unknown argument ends the scan, so 'engine-cycle --help x' is refused with status
    // 2, while '--version --help' prints the usage because --help only sets a flag.
    for (const char* argument : arguments) {
        const std::string_view given = argument;
        if (given == "--help") {
            help = true;
        } else if (given != "--version") {
            answer.exit_status = 2;
            answer.standard_error = "engine-cycle: unknown argument '" + printable(given) +
                                    "'; try 'engine-cycle --help'\n";
            return answer;
        }
    }
    // Reached only when every argument was --help or --version.
    answer.standard_output =
        help ? std::string(kUsage) : std::string("engine-cycle ") + ENGINE_CYCLE_VERSION + "\n";
    return answer;
}

int write_to_standard_streams(const CommandLineAnswer& answer) {
    std::fputs(answer.standard_error.c_str(), stderr);
    std::fputs(answer.standard_output.c_str(), stdout);
    // A full disk or a closed pipe must not pass for a printed answer.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "engine-cycle: cannot write to standard output: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return answer.exit_status;
}

std::optional<int> follow_command_line(int argc, const char* const argv[]) {
    const auto count = static_cast<std::size_t>(argc > 1 ? argc - 1 : 0);
    const CommandLineAnswer answer = answer_command_line({argv + 1, count});
    // Returning nothing tells main to go on and open the window.
    if (answer.open_window) {
        return std::nullopt;
    }
    return show_answer(answer);
}

}  // namespace app
