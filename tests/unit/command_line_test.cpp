/*
 * Tests answer_command_line, which decides from the arguments alone whether the window opens, with
 * what exit status, and what text goes to standard output and standard error.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::answer_command_line;

app::CommandLineAnswer answer(const std::vector<const char*>& arguments) {
    // Lets each test pass its arguments as a brace list of C strings.
    return answer_command_line(arguments);
}

TEST(CommandLine, NoArgumentsOpensTheWindowAndPrintsNothing) {
    const auto given = answer({});
    EXPECT_TRUE(given.open_window);
    EXPECT_EQ(given.exit_status, 0);
    EXPECT_EQ(given.standard_output, "");
    EXPECT_EQ(given.standard_error, "");
}

TEST(CommandLine, VersionIsTheProjectVersionOnOneLine) {
    const auto given = answer({"--version"});
    EXPECT_FALSE(given.open_window);
    EXPECT_EQ(given.exit_status, 0);
    // PROJECT_VERSION is a macro; the answer is the program name, a space, that version and one
    // newline.
    EXPECT_EQ(given.standard_output, std::string("engine-cycle ") + PROJECT_VERSION + "\n");
    EXPECT_EQ(given.standard_error, "");
}

TEST(CommandLine, HelpWinsOverVersionInEitherOrder) {
    // Order and repetition do not matter: any mix of --help and --version answers with the usage.
    for (const auto& arguments : std::vector<std::vector<const char*>>{
             {"--help"}, {"--help", "--version"}, {"--version", "--help"}, {"--help", "--help"}}) {
        const auto given = answer(arguments);
        EXPECT_FALSE(given.open_window);
        EXPECT_EQ(given.exit_status, 0);
        EXPECT_EQ(given.standard_error, "");
        // rfind at position 0 tests that the output starts with the usage line.
        EXPECT_EQ(given.standard_output.rfind("Usage: engine-cycle [--help | --version]\n", 0), 0u)
            << given.standard_output;
    }
}

// The usage is the short form of the manual: every control and both options appear in it.
TEST(CommandLine, HelpNamesEveryControlAndOption) {
    const std::string usage = answer({"--help"}).standard_output;
    // Each term begins with a newline and two spaces and ends with two spaces, so it must open its
    // own line in the usage, not merely appear somewhere in its text.
    for (const char* term :
         {"\n  +  ", "\n  -  ", "\n  /  ", "\n  * or Space  ", "\n  Esc  ", "\n  move  ",
          "\n  click  ", "\n  double-click  ", "\n  --help  ", "\n  --version  "}) {
        EXPECT_NE(usage.find(term), std::string::npos) << "no line for '" << term << "'";
    }
    EXPECT_EQ(usage.back(), '\n');
}

struct Refused {
    std::vector<const char*> arguments;
    std::string named;  // as the message shows it
};

TEST(CommandLine, AnyOtherArgumentIsRefusedInOneLineNamingIt) {
    // One unknown argument refuses the whole line even beside --help or --version, and the first
    // unknown one is named; "--" and the empty string count as unknown, and control characters
    // appear as \xNN so the message stays on one line.
    const std::vector<Refused> cases = {
        {{"-h"}, "-h"},
        {{"--verbose"}, "--verbose"},
        {{"--help=yes"}, "--help=yes"},
        {{"--"}, "--"},
        {{"picture.jpg", "--help"}, "picture.jpg"},
        {{"--help", "-x"}, "-x"},
        {{"--version", "one", "two"}, "one"},
        {{""}, ""},
        {{"two\nlines\x1b[2J"}, "two\\x0alines\\x1b[2J"},
    };
    for (const auto& refused : cases) {
        const auto given = answer(refused.arguments);
        EXPECT_FALSE(given.open_window);
        // A refusal opens no window, prints nothing on standard output and ends with status 2.
        EXPECT_EQ(given.exit_status, 2);
        EXPECT_EQ(given.standard_output, "");
        EXPECT_EQ(given.standard_error, "engine-cycle: unknown argument '" + refused.named +
                                            "'; try 'engine-cycle --help'\n");
    }
}

}  // namespace
