#pragma once

#include "app/command_line.h"

namespace app {

// Shows the answer to the command line where this system's user looks for it and returns the
// exit status: the answer's own, or 1 when it could not be shown.
int show_answer(const CommandLineAnswer& answer);

}  // namespace app
