#pragma once

#include <string>

namespace app {

// Tells the user why the program cannot go on: `line` (one line, "engine-cycle: ...") on the
// standard error, and where that is out of sight, in a message box as well.
void report_failure(const std::string& line);

}  // namespace app
