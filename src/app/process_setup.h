#pragma once

namespace app {

// Readies the process for the window system before any other thread starts: on X11, standard
// input, output and error open (on /dev/null where the caller closed them), a write to a
// server that went away failing instead of ending the process, and the environment the window
// system reads set once. Throws common::Failure when that fails.
void prepare_process();

}  // namespace app
