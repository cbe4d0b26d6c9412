#pragma once

#include <functional>

namespace app {

// Where a program with no console of its own shows its answer to the command line.
enum class AnswerRoute {
    StandardStream,  // the stream its parent gave it: a file, a pipe or a console
    ParentConsole,   // the console of the command prompt it was typed in
    MessageBox,      // started from a shortcut or a file manager: nowhere else to look
};

// A stream the parent opened wins, so that redirected output stays where it was sent; only
// without one is the parent's console attached, and only without that is a box shown.
AnswerRoute choose_answer_route(bool stream_given,
                                const std::function<bool()>& attach_parent_console);

}  // namespace app
