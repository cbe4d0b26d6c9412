// Program entry: starts decoding the built-in frames while the window opens, then drives the
// player in the window until an end request.
#include <exception>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/failure_report.h"
#include "app/process_setup.h"
#include "app/window_systems.h"
#include "common/failure.h"
#include "display/caption.h"
#include "display/player_window.h"
#include "frames/embedded_frames.h"
#include "frames/frame_loader.h"
#include "input/dispatch.h"
#include "player/player.h"

int main(int argc, char* argv[]) {
    if (const auto status = app::follow_command_line(argc, argv)) {
        return *status;
    }
    try {
        app::prepare_process();
        // Frame 0 decodes while the window system starts up on this thread, the others while
        // the frames load.
        auto loader = std::make_unique<frames::FrameLoader>(frames::embedded_frames());
        display::PlayerWindow window(app::open_window(display::kCaption));
        window.take_frames_from(std::move(loader));
        window.show_window();
        // The window system does not always activate a new window, so its first showing counts
        // as its first activation: the cycle starts at once.
        player::Player player(window, input::dispatch);
        window.run(player);
        return 0;
    } catch (const std::exception& failure) {
        app::report_failure(std::string("engine-cycle: ") + failure.what());
        return 1;
    }
}
