// Where a program with no console of its own shows its answer to --help, --version or an
// unknown argument.
#include "app/answer_route.h"

#include <gtest/gtest.h>

namespace {

using app::AnswerRoute;

struct Start {
    const char* how;
    bool stream_given;
    bool parent_has_console;
    AnswerRoute route;
    bool attaches;  // whether the parent's console is asked for at all
};

TEST(AnswerRoute, FollowsHowTheProgramWasStarted) {
    for (const Start& start : {
             Start{"typed in a command prompt", false, true, AnswerRoute::ParentConsole, true},
             Start{"from a shortcut or a file manager", false, false, AnswerRoute::MessageBox,
                   true},
             // Redirected output must reach the file or pipe, not the console around it.
             Start{"redirected in a command prompt", true, true, AnswerRoute::StandardStream,
                   false},
             Start{"started by a program with its handles", true, false,
                   AnswerRoute::StandardStream, false},
         }) {
        int attach_calls = 0;
        const AnswerRoute route = app::choose_answer_route(start.stream_given, [&] {
            ++attach_calls;
            return start.parent_has_console;
        });
        EXPECT_EQ(route, start.route) << start.how;
        EXPECT_EQ(attach_calls, start.attaches ? 1 : 0) << start.how;
    }
}

}  // namespace
