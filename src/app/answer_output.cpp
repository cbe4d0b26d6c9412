/*
 * Shows a command-line answer on the standard streams and returns its exit status.
 */
#include "app/answer_output.h"

namespace app {

int show_answer(const CommandLineAnswer& answer) {
    return write_to_standard_streams(answer);
}

}  // namespace app
