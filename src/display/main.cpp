// Program entry: starts decoding the built-in frames while the window opens, then hands the
// window to the player until an end request.
#include <SDL.h>

#include <exception>
#include <memory>
#include <string>

#include "common/failure.h"
#include "display/command_line.h"
#include "display/embedded_frames.h"
#include "display/failure_report.h"
#include "display/form1.h"
#include "display/frame_loader.h"
#include "display/process_setup.h"
#include "input/dispatch.h"
#include "player/player.h"

int main(int argc, char* argv[]) {
    if (const auto status = display::follow_command_line(argc, argv)) {
        return *status;
    }
    try {
        display::prepare_process();
        // Frame 0 decodes while the window system starts up on this thread, the others while
        // the frames load.
        auto loader = std::make_unique<display::FrameLoader>(display::embedded_frames());
        display::Form1 form;
        form.take_frames_from(std::move(loader));
        form.show_window();
        // The window system does not always activate a new window, so its first showing counts
        // as its first activation.
        player::Player player(form, input::dispatch);
        player.on_activate();
        return 0;
    } catch (const std::exception& failure) {
        display::report_failure(std::string("engine-cycle: ") + failure.what());
        return 1;
    }
}
