/*
 * Drives the program under test on the shared sway desktop and reads what it shows. The viewer
 * starts the process with the session's client settings, waits for sway to report its window and
 * keeps that window's place in view_. Each reading screenshots the window's inner content at that
 * place and asks the built-in frame catalog which frame it is. watch repeats such readings until a
 * deadline, and next_frame, settled_frame, stays, mean_period, change_rate and type_mid_wait are
 * each a predicate over that loop. content_problem and clean_end turn outcomes into messages in
 * which "" means success.
 */
#include "wayland_viewer.h"

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "screenshot.h"

namespace window_test {

namespace {

// Wording for failure messages about a reading that may have recognised nothing, e.g. "frame 3" or
// "no built-in frame".
std::string text_of(std::optional<int> frame) {
    return frame ? "frame " + std::to_string(*frame) : std::string("no built-in frame");
}

}  // namespace

WaylandDesktop::WaylandDesktop() {
    keyboard->type("Shift_L");
}

// A function-local static is built on first call, so every viewer in the process shares one
// session, pointer and keyboard.
WaylandDesktop& shared_wayland_desktop() {
    static WaylandDesktop desktop;
    return desktop;
}

WaylandViewer::WaylandViewer(WaylandDesktop& desktop, AppProcess::Options options, Wait wait)
    : desktop_(desktop) {
    // The far corner: a window of 512 x 384 floats in the middle of the output.
    desktop_.pointer.release();
    // (1279, 719), the output's bottom-right pixel, which the centred window never covers.
    desktop_.pointer.move_to(SwaySession::kWidth - 1, SwaySession::kHeight - 1);
    // With no display the program cannot fall back to X, so it must use the Wayland settings
    // appended next, after the caller's own entries.
    options.display.clear();
    options.extra_env.insert(options.extra_env.end(), session().client_settings().begin(),
                             session().client_settings().end());
    app_ = std::make_unique<AppProcess>(options);
    // Settled asks for 200 ms of unchanged geometry, while Shown passes 0 ms so the first visible
    // report is taken; `gone` ends the wait as soon as the program has died instead of after the
    // full timeout.
    const auto view =
        session().wait_for_view(app_->pid(), patience(20s), wait == Wait::Settled ? 200ms : 0ms,
                                [this] { return app_->has_exited(); });
    if (!view) {
        // A zero wait only collects a status if the process has already ended.
        const auto status = app_->wait_for_exit(0ms);
        throw std::runtime_error(
            "the program showed no window" +
            (status ? "; it ended with " + status->describe() : std::string()) +
            "; its stderr: " + app_->stderr_text());
    }
    view_ = *view;
}

WaylandViewer::~WaylandViewer() {
    app_.reset();  // killed if a test left it running
}

// When sway no longer shows the window, view_ keeps the last known place, so later captures still
// aim there.
bool WaylandViewer::refresh_view() {
    const auto view = session().view_of(app_->pid());
    if (view) {
        view_ = *view;
    }
    return view.has_value();
}

std::vector<std::uint32_t> WaylandViewer::capture(int x, int y, int width, int height) {
    // (x, y) is relative to the content; e.g. with the view at (384, 168), x = 2 reads output
    // column 386.
    return screenshot(session(), view_.x + x, view_.y + y, width, height);
}

std::optional<int> WaylandViewer::frame_now() {
    const auto frame = FrameCatalog::built_in().identify(
        capture(kInnerLeft, kInnerTop, FrameCatalog::kVisibleWidth, FrameCatalog::kVisibleHeight));
    // An unrecognised picture may mean the window moved, so its place is reread for later
    // readings; this reading still returns nothing.
    if (!frame) {
        refresh_view();
    }
    return frame;
}

bool WaylandViewer::watch(
    std::chrono::milliseconds timeout,
    const std::function<bool(std::optional<int>, Clock::time_point)>& enough) {
    const auto deadline = Clock::now() + timeout;
    // do-while: one reading is taken even with a zero timeout, and a reading that began before the
    // deadline is still judged.
    do {
        const std::optional<int> frame = frame_now();
        if (enough(frame, Clock::now())) {
            return true;
        }
    } while (Clock::now() < deadline);
    return false;
}

std::optional<WaylandViewer::Seen> WaylandViewer::next_frame(int from,
                                                             std::chrono::milliseconds timeout) {
    std::optional<Seen> seen;
    watch(patience(timeout), [&](std::optional<int> frame, Clock::time_point at) {
        if (frame && *frame != from) {
            seen = Seen{*frame, at};
        }
        return seen.has_value();
    });
    return seen;
}

std::vector<int> WaylandViewer::next_frames(int from, int count, std::chrono::milliseconds each) {
    std::vector<int> frames;
    while (static_cast<int>(frames.size()) < count) {
        // Each change is timed from the one before, so every step gets its own `each`; a step that
        // times out ends the list early, shorter than `count`.
        const auto seen = next_frame(frames.empty() ? from : frames.back(), each);
        if (!seen) {
            break;
        }
        frames.push_back(seen->frame);
    }
    return frames;
}

std::optional<int> WaylandViewer::settled_frame(std::chrono::milliseconds quiet,
                                                std::chrono::milliseconds timeout) {
    std::optional<int> shown;
    auto shown_since = Clock::now();
    const bool settled =
        watch(patience(timeout), [&](std::optional<int> frame, Clock::time_point at) {
            // Any change, to or from no frame too, restarts the quiet clock: with quiet 300 ms,
            // readings of 5 at 0, 250 and 320 ms settle on 5 at the third.
            if (frame != shown) {
                shown = frame;
                shown_since = at;
                return false;
            }
            // An unrecognised picture never settles, however long it lasts.
            return shown.has_value() && at - shown_since >= quiet;
        });
    return settled ? shown : std::nullopt;
}

std::string WaylandViewer::settles_at(int expected, const std::string& what) {
    const auto settled = settled_frame(300ms, 3s);
    // An empty result never equals `expected`, so "did not settle" is reported.
    if (settled == expected) {
        return "";
    }
    return what + ": the picture was to settle at frame " + std::to_string(expected) + ", " +
           (settled ? "it settled at " + text_of(settled) : std::string("it did not settle"));
}

bool WaylandViewer::stays(int frame, std::chrono::milliseconds duration, std::string* why) {
    // watch returns true only when a reading differs; an unrecognised picture counts as a
    // difference.
    const bool changed = watch(duration, [&](std::optional<int> shown, Clock::time_point) {
        if (shown == frame) {
            return false;
        }
        if (why != nullptr) {
            *why = text_of(shown) + " came instead";
        }
        return true;
    });
    return !changed;
}

std::chrono::duration<double> WaylandViewer::mean_period(int changes,
                                                         std::chrono::milliseconds each) {
    // The first change only marks the start, so first to last spans exactly `changes` intervals;
    // e.g. changes = 4 with marks 2 s apart gives 0.5 s.
    const auto first = next_frame(frame_now().value_or(-1), each);
    std::optional<Seen> last = first;
    for (int i = 0; i < changes && last; ++i) {
        last = next_frame(last->frame, each);
    }
    if (!last) {
        // last starts as first, so this also covers no first change at all.
        return std::chrono::hours(1);  // the cycle stopped: no pace at all
    }
    return std::chrono::duration<double>(last->at - first->at) / changes;
}

double WaylandViewer::change_rate(std::chrono::milliseconds duration) {
    const auto start = Clock::now();
    std::optional<int> last = frame_now();
    int changes = 0;
    watch(duration, [&](std::optional<int> frame, Clock::time_point) {
        // Unrecognised readings neither count nor move `last`: 3, none, 3 counts as no change.
        if (frame && frame != last) {
            ++changes;
            last = frame;
        }
        // Never enough, so the watch always runs the full duration.
        return false;
    });
    // Divided by the real elapsed time, which includes the first reading, not by the nominal
    // duration.
    return changes / std::chrono::duration<double>(Clock::now() - start).count();
}

std::optional<int> WaylandViewer::type_mid_wait(const std::string& keysym, int at_frame,
                                                std::chrono::milliseconds after_change) {
    const auto deadline = Clock::now() + patience(6s);
    // Seeded with the current frame, or -1 for none, so the first step waits for a real change,
    // not what is already shown.
    std::optional<Seen> changed{Seen{frame_now().value_or(-1), Clock::now()}};
    do {
        // A 1 s gap without a change is taken as the cycle having stopped.
        changed = next_frame(changed->frame, 1s);
        if (!changed) {
            return std::nullopt;  // the cycle stopped
        }
    } while (at_frame >= 0 && changed->frame != at_frame && Clock::now() < deadline);
    if (at_frame >= 0 && changed->frame != at_frame) {
        return std::nullopt;
    }
    // Timed from the screenshot that first showed the change, so the key lands `after_change` into
    // that frame's wait, 40 ms by default.
    std::this_thread::sleep_until(changed->at + after_change);
    // Already moved on: the key would not fall inside this frame's wait.
    if (frame_now() != changed->frame) {
        return std::nullopt;
    }
    type(keysym);
    // The compositor has passed the key on: if the frame is still the same, the pass after
    // this wait handles it.
    if (frame_now() != changed->frame) {
        return std::nullopt;
    }
    return changed->frame;
}

void WaylandViewer::type(const std::string& keysym) {
    // The keyboard is optional and may be empty here.
    if (!desktop_.keyboard) {
        harness_failure("the seat has no keyboard to type " + keysym + " on");
    }
    desktop_.keyboard->type(keysym);
}

void WaylandViewer::request_close() {
    const std::string failure = session().command("[pid=" + std::to_string(app_->pid()) + "] kill");
    if (!failure.empty()) {
        throw std::runtime_error("sway could not close the window: " + failure);
    }
}

std::string WaylandViewer::end_cleanly() {
    type("Escape");
    return clean_end(*app_, "ESC");
}

std::string content_problem(const std::vector<std::uint32_t>& content, int width, int height) {
    // content must be row-major, exactly width × height pixels.
    if (width < 512 || height < 384 ||
        content.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return "the content is not 512 x 384 pixels or more";
    }
    // The program's colours (display/picture_painting.cpp).
    static constexpr std::uint32_t kBackground = 0xD4D0C8, kShadow = 0x808080,
                                   kDarkShadow = 0x404040, kHighlight = 0xFFFFFF, kLight = 0xD4D0C8;
    // The colour at a pixel that is not the frame's: the border's two rings, the bottom edge
    // lying below the content, then the background.
    auto layout = [](int col, int row) -> std::optional<std::uint32_t> {
        // Order matters: (511, 0) takes the highlight before the top row's shadow, and only
        // columns 2 to 509 of rows 2 to 383 fall through to the frame.
        if (col >= 512 || row >= 384) {
            return kBackground;
        }
        if (col == 511) {
            return kHighlight;
        }
        if (row == 0 || col == 0) {
            return kShadow;
        }
        if (col == 510) {
            return kLight;
        }
        if (row == 1 || col == 1) {
            return kDarkShadow;
        }
        return std::nullopt;
    };
    std::vector<std::uint32_t> frame;
    // Fixed pixels must match exactly, and the first mismatch is reported; inner pixels are
    // gathered row by row, in the order identify is given them.
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const std::uint32_t pixel = content[static_cast<std::size_t>(row * width + col)];
            const auto expected = layout(col, row);
            if (!expected) {
                frame.push_back(pixel);
            } else if (pixel != *expected) {
                char text[120];
                std::snprintf(text, sizeof text, "content pixel (%d, %d) is %06x, not %06x", col,
                              row, static_cast<unsigned>(pixel), static_cast<unsigned>(*expected));
                return text;
            }
        }
    }
    const FrameCatalog& catalog = FrameCatalog::built_in();
    const auto shown = catalog.identify(frame);
    if (!shown) {
        return "the picture inside the border is no built-in frame";
    }
    // Even a recognised picture is compared with that frame's visible pixels, and any nonzero
    // count fails.
    const std::size_t off = differing_pixels(frame, catalog.visible(*shown), 2);
    if (off != 0) {
        return "the picture differs from frame " + std::to_string(*shown) + " in " +
               std::to_string(off) + " pixels";
    }
    return "";
}

std::string clean_end(AppProcess& app, const std::string& what) {
    const auto status = app.wait_for_exit(patience(5s));
    if (!status) {
        return what + " did not end the program within 5 s";
    }
    // An end by signal or a nonzero status fails, with stderr attached.
    if (!status->exited || status->code != 0) {
        return what + " ended the program with " + status->describe() +
               "; its stderr: " + app.stderr_text();
    }
    const std::string chatter = app.stderr_text();
    // A zero status still fails when anything was written to stderr.
    return chatter.empty() ? "" : what + " ended the program, which wrote: " + chatter;
}

}  // namespace window_test
