/*
 * Picks the answer's route; the parent console is attached only when no standard stream was given.
 */
#include "app/answer_route.h"

namespace app {

AnswerRoute choose_answer_route(bool stream_given,
                                const std::function<bool()>& attach_parent_console) {
    if (stream_given) {
        return AnswerRoute::StandardStream;
    }
    return attach_parent_console() ? AnswerRoute::ParentConsole : AnswerRoute::MessageBox;
}

}  // namespace app
