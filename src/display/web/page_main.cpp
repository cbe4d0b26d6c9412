// The program on a web page: the page's script starts a run of the cycle, hands it the browser's
// input and calls it back when its next step is due; the run ends on ESC, a double-click or a
// failure, and the page offers to start it again.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "display/web/canvas_window.h"
#include "display/web/pass_scheduler.h"
#include "input/dispatch.h"
#include "player/player.h"

// The page's side (page_library.js).
extern "C" {
void page_ended();
void page_failed(const char* reason);
}

namespace {

std::chrono::nanoseconds page_time() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double, std::milli>(emscripten_get_now()));
}

// One run of the cycle, from frame 0 to its end.
struct Run {
    display::web::CanvasWindow window;
    player::Player player{window, input::dispatch};
    display::web::PassScheduler scheduler{player, page_time};
};

std::unique_ptr<Run> run;

void end_run() {
    run.reset();
    page_ended();
}

void fail_run(const std::exception& failure) {
    run.reset();
    page_failed(failure.what());
}

// An end request ends the run at once, whatever the pass was waiting for.
void after_input() {
    if (run && run->window.input().end_requested()) {
        end_run();
    }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void page_start() {
    run = std::make_unique<Run>();
}

// Runs the steps that are due; returns when the next one is due, in milliseconds on the page's
// clock, or -1 once the run has ended.
EMSCRIPTEN_KEEPALIVE double page_run_due_steps() {
    if (!run) {
        return -1;
    }
    try {
        const std::optional<std::chrono::nanoseconds> due = run->scheduler.run_due_steps();
        if (!due) {
            end_run();
            return -1;
        }
        return std::chrono::duration<double, std::milli>(*due).count();
    } catch (const std::exception& failure) {
        fail_run(failure);
        return -1;
    }
}

// Whether the program uses the key, which the page then keeps from the browser.
EMSCRIPTEN_KEEPALIVE int page_key_down(const char* key) {
    if (!run) {
        return 0;
    }
    const bool used = run->window.input().key_down(key);
    after_input();
    return used ? 1 : 0;
}

// Whether the press was on the picture, which then holds the pointer until its release.
EMSCRIPTEN_KEEPALIVE int page_pointer_down(int button, double x, double y, std::uint32_t time_ms) {
    if (!run) {
        return 0;
    }
    const bool on_picture = run->window.input().pointer_down(button, x, y, time_ms);
    after_input();
    return on_picture ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void page_pointer_up(int button, double x, double y) {
    if (run) {
        run->window.input().pointer_up(button, x, y);
    }
}

EMSCRIPTEN_KEEPALIVE void page_pointer_move(double x, double y) {
    if (run) {
        run->window.input().pointer_move(x, y);
    }
}

}  // extern "C"
