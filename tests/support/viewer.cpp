/*
 * Drives the program under test from the X side. A Viewer starts the program on a display, finds
 * and focuses its window, reads what the window shows, matches it against the built-in frames, and
 * sends keys and pointer moves. The observing methods poll frame_now without sleeping and build on
 * one another: next_frame waits for a change and settled_frame for a frame that stays. The
 * scripted scenarios, such as stop_with_space and hold_in_a_very_long_wait, combine these with
 * typed keys and pointer moves and report "" or what went wrong.
 */
#include "viewer.h"

#include <X11/keysym.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace window_test {

// Adds 24 after the first remainder so that negative indices land in range: wrap(-1) is 23,
// wrap(25) is 1.
int wrap(int frame) {
    return ((frame % 24) + 24) % 24;
}

Viewer::Viewer(const std::string& display_name, AppProcess::Options options,
               std::chrono::milliseconds window_timeout) {
    x_ = std::make_unique<XSession>(display_name);
    // Park the pointer far from the window's place, with no button held, so that the start-up
    // pace holds until a test moves it.
    for (unsigned button = 1; button <= 3; ++button) {
        x_->release_button(button);
    }
    x_->move_pointer_to_screen(x_->screen_width() - 1, x_->screen_height() - 1);
    options.display = display_name;
    app_ = std::make_unique<AppProcess>(options);
    // Waits for a window owned by the program's pid; 0 means none appeared within the stretched
    // timeout.
    window_ = x_->find_window_of(app_->pid(), patience(window_timeout));
    if (window_ == 0) {
        // A zero wait only collects an exit status if the program has already ended, for the
        // message.
        const auto status = app_->wait_for_exit(0ms);
        throw std::runtime_error(
            "the program showed no window" +
            (status ? "; it ended with " + status->describe() : std::string()) +
            "; its stderr: " + app_->stderr_text());
    }
    x_->focus(window_);
}

Viewer::~Viewer() {
    // The program is killed by AppProcess if a test left it running.
    app_.reset();
    x_.reset();
}

std::vector<std::uint32_t> Viewer::read(int x, int y, int width, int height) {
    // from_screen_ chooses between reading the window's own contents and reading the root window
    // at the client area's position, i.e. what the screen shows there.
    if (!from_screen_) {
        return x_->capture(window_, x, y, width, height);
    }
    const XSession::Point origin = x_->client_origin(window_);
    return x_->capture(x_->root(), origin.x + x, origin.y + y, width, height);
}

std::optional<int> Viewer::frame_now() {
    // Reads the inner area at (2, 2), 508 x 382 pixels; nullopt when no built-in frame matches
    // clearly.
    const auto picture =
        read(kInnerLeft, kInnerTop, FrameCatalog::kVisibleWidth, FrameCatalog::kVisibleHeight);
    return FrameCatalog::built_in().identify(picture);
}

std::string Viewer::picture_problem(int width, int height) {
    const auto client = read(0, 0, width, height);
    // A read of any size other than width x height is reported instead of indexed.
    if (client.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return "the window could not be read";
    }
    auto at = [&](int col, int row) {
        return client[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(col)];
    };
    // A 16-bit screen allows 8 levels per channel, a 24-bit one none.
    const int tolerance = DesktopKind::from_environment().channel_tolerance();
    constexpr std::uint32_t kShadow = 0x808080, kDarkShadow = 0x404040, kHighlight = 0xFFFFFF,
                            kLight = 0xD4D0C8, kBackground = 0xD4D0C8;
    // One ring of the sunken border, `inset` pixels in from the client's edge: `right` down its
    // right side, `top_left` along the rest of its top and down its left side.
    auto ring = [](int col, int row, int inset, std::uint32_t top_left,
                   std::uint32_t right) -> std::optional<std::uint32_t> {
        // The right column is checked first, so it also wins at the top corner: (511, 0) expects
        // the highlight and (510, 1) the light colour.
        if (col == 511 - inset) {
            return right;
        }
        if (row == inset || col == inset) {
            return top_left;
        }
        return std::nullopt;
    };
    // The colour the fixed layout has at a client pixel outside the frame's visible part.
    auto layout = [&](int col, int row) -> std::optional<std::uint32_t> {
        // Everything right of column 511 or below row 383 is plain background.
        if (col >= 512 || row >= 384) {
            return kBackground;
        }
        if (const auto outer = ring(col, row, 0, kShadow, kHighlight)) {
            return outer;
        }
        return ring(col, row, 1, kDarkShadow, kLight);  // none: the frame
    };
    // Pixels with no layout colour, columns 2 to 509 of rows 2 to 383, are kept in row order for
    // the frame comparison.
    std::vector<std::uint32_t> inner;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const auto expected = layout(col, row);
            if (!expected) {
                inner.push_back(at(col, row));
            } else if (differing_pixels({at(col, row)}, {*expected}, tolerance) != 0) {
                std::ostringstream text;
                text << "client pixel (" << col << ", " << row << ") is " << std::hex
                     << at(col, row) << ", not " << *expected << " of the layout around the frame";
                return text.str();
            }
        }
    }
    if (inner.empty()) {
        return "";
    }
    // The same part of the nearest built-in frame, pixel for pixel.
    const int inner_width = std::min(width, kInnerRight + 1) - kInnerLeft;
    const int inner_height = std::min(height, kInnerBottom + 1) - kInnerTop;
    // Starts above any possible count, so the first frame always becomes the nearest.
    std::size_t fewest = inner.size() + 1;
    int nearest = -1;
    for (int frame = 0; frame < 24; ++frame) {
        const auto& visible = FrameCatalog::built_in().visible(frame);
        std::vector<std::uint32_t> part;
        for (int row = 0; row < inner_height; ++row) {
            const auto line = visible.begin() + row * FrameCatalog::kVisibleWidth;
            part.insert(part.end(), line, line + inner_width);
        }
        // The tolerance is at least 2 levels even where the screen's own is 0.
        const std::size_t off = differing_pixels(inner, part, std::max(tolerance, 2));
        if (off < fewest) {
            fewest = off;
            nearest = frame;
        }
    }
    if (fewest != 0) {
        return "the picture differs from the nearest built-in frame, " + std::to_string(nearest) +
               ", in " + std::to_string(fewest) + " of " + std::to_string(inner.size()) + " pixels";
    }
    return "";
}

std::optional<Viewer::Seen> Viewer::next_frame(int from, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + patience(timeout);
    // Polls without sleeping, and the do-while looks at least once even with no time left.
    // Pictures that match no frame are passed over, and from = -1 accepts any frame.
    do {
        const auto frame = frame_now();
        if (frame && *frame != from) {
            return Seen{*frame, Clock::now()};
        }
    } while (Clock::now() < deadline);
    return std::nullopt;
}

std::optional<int> Viewer::settled_frame(std::chrono::milliseconds quiet,
                                         std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + patience(timeout);
    std::optional<int> last;
    auto since = Clock::now();
    while (Clock::now() < deadline) {
        const auto frame = frame_now();
        // An unrecognised picture restarts the clock as well and never counts as settled; only the
        // timeout is stretched, not quiet.
        if (frame != last) {
            last = frame;
            since = Clock::now();
        } else if (last && Clock::now() - since >= quiet) {
            return last;
        }
    }
    return std::nullopt;
}

std::vector<int> Viewer::next_frames(int from, int count, std::chrono::milliseconds each) {
    std::vector<int> frames;
    int last = from;
    for (int i = 0; i < count; ++i) {
        // Each change is looked for from the previous one, and the first timeout ends the list, so
        // it may hold fewer than count frames.
        const auto seen = next_frame(last, each);
        if (!seen) {
            break;
        }
        frames.push_back(seen->frame);
        last = seen->frame;
    }
    return frames;
}

bool Viewer::stays(int frame, std::chrono::milliseconds duration, std::string* why) {
    const auto end = Clock::now() + duration;
    // duration is not stretched by patience. An unrecognised picture fails the check just as
    // another frame does, and at least one look is always taken.
    do {
        const auto now = frame_now();
        if (now != frame) {
            if (why != nullptr) {
                *why =
                    now ? "frame " + std::to_string(*now) + " appeared" : "no frame was recognised";
            }
            return false;
        }
    } while (Clock::now() < end);
    return true;
}

double Viewer::change_rate(std::chrono::milliseconds duration) {
    const auto start = Clock::now();
    const auto end = start + duration;
    std::optional<int> last = frame_now();
    int changes = 0;
    while (Clock::now() < end) {
        const auto frame = frame_now();
        // Unrecognised readings keep last, so A, unknown, A counts no change; the rate divides by
        // the time actually spent.
        if (frame && frame != last) {
            ++changes;
            last = frame;
        }
    }
    return changes / std::chrono::duration<double>(Clock::now() - start).count();
}

std::chrono::duration<double> Viewer::mean_period(int changes,
                                                  std::chrono::milliseconds timeout_each) {
    // Waiting for a change first starts the timing at a change rather than partway through a
    // frame. E.g. 10 changes over 0.5 s give 50 ms.
    auto first = next_frame(frame_now().value_or(-1), timeout_each);
    if (!first) {
        // 1e9 seconds marks the failure, a period far above any real one.
        return std::chrono::duration<double>(1e9);
    }
    Seen last = *first;
    for (int i = 0; i < changes; ++i) {
        const auto seen = next_frame(last.frame, timeout_each);
        if (!seen) {
            return std::chrono::duration<double>(1e9);
        }
        last = *seen;
    }
    return std::chrono::duration<double>(last.at - first->at) / changes;
}

std::optional<int> Viewer::type_mid_wait(unsigned long keysym, int at_frame,
                                         std::chrono::milliseconds after_change) {
    std::optional<Seen> seen;
    // The whole search is bounded by 6 s and each change by 1 s, both stretched; an at_frame below
    // 0 takes the first change seen.
    const auto deadline = Clock::now() + patience(6s);
    int from = frame_now().value_or(-1);
    while (Clock::now() < deadline) {
        seen = next_frame(from, 1s);
        if (!seen) {
            return std::nullopt;
        }
        if (at_frame < 0 || seen->frame == at_frame) {
            break;
        }
        from = seen->frame;
        seen.reset();
    }
    if (!seen) {
        return std::nullopt;
    }
    // The key is typed after_change into the frame's time on screen. If the frame is gone before
    // typing, or changes right after, the result is nullopt.
    std::this_thread::sleep_until(seen->at + after_change);
    if (frame_now() != seen->frame) {
        return std::nullopt;
    }
    x_->type(keysym);
    // The key has reached the program's queue; if the frame has not changed yet, the pass
    // that follows the current wait handles it.
    if (frame_now() != seen->frame) {
        return std::nullopt;
    }
    return seen->frame;
}

std::string Viewer::settles_at(int expected, const std::string& what) {
    // Settled means 300 ms without a change, within 3 s stretched.
    const auto settled = settled_frame(std::chrono::milliseconds(300), std::chrono::seconds(3));
    if (settled != expected) {
        return what + ": expected the picture to settle at frame " + std::to_string(expected) +
               ", saw " +
               (settled ? "frame " + std::to_string(*settled) : std::string("no settled frame"));
    }
    return "";
}

std::string Viewer::scrub_to(int client_x, int client_y, int& frame, int step,
                             const std::string& what) {
    move_to(client_x, client_y);
    // frame is updated in place, whether or not the picture settles there: frame 23 with step 1
    // becomes 0.
    frame = wrap(frame + step);
    return settles_at(frame, what);
}

Viewer::Stopped Viewer::stop_with_space() {
    if (!next_frame(-1, std::chrono::seconds(5))) {
        return {-1, "no built-in frame appeared"};
    }
    const auto typed = type_mid_wait(XK_space);
    if (!typed) {
        return {-1, "the frame changed while space was typed"};
    }
    // The expected stop is the frame after the one on screen when space was typed: typed at 23, it
    // should settle at 0.
    const int stopped = wrap(*typed + 1);
    return {stopped, settles_at(stopped, "space")};
}

Viewer::LongWait Viewer::hold_in_a_very_long_wait() {
    if (!next_frame(-1, 5s)) {
        return {std::nullopt, "no built-in frame appeared"};
    }
    move_to(100, 100);  // a quick pace: about 100 frames a second
    // Three changes, each within 2 s, show that the quick pace runs before the pointer leaves.
    if (next_frames(frame_now().value_or(-1), 3, 2s).size() != 3u) {
        return {std::nullopt, "the cycle did not run at the quick pace"};
    }
    // The button is held while the pointer moves to the screen's far corner, and is released only
    // once the picture has settled or the wait for that has failed.
    x_->press_button();
    x_->move_pointer_to_screen(x_->screen_width() - 1, x_->screen_height() - 1);
    // The pass after the move starts the long wait: the picture stops changing.
    const auto waiting_on = settled_frame(1s, 5s);
    x_->release_button();  // outside the picture: no click
    if (!waiting_on) {
        return {std::nullopt, "the cycle did not slow down to the long wait"};
    }
    std::string why;
    // After settling, the same frame must stay for a further 500 ms.
    if (!stays(*waiting_on, 500ms, &why)) {
        return {std::nullopt, "the long wait ended early: " + why};
    }
    return {waiting_on, ""};
}

std::optional<ExitStatus> Viewer::end_with_escape(std::chrono::milliseconds timeout) {
    x_->type(XK_Escape);
    return app_->wait_for_exit(patience(timeout));
}

std::string Viewer::end_cleanly() {
    const auto status = end_with_escape(std::chrono::seconds(5));
    // Success needs a normal exit with code 0; anything else is described, with the program's
    // stderr.
    if (!status || !status->exited || status->code != 0) {
        return "ESC did not end the program with status 0" +
               (status ? ": " + status->describe() : std::string()) +
               "; its stderr: " + app_->stderr_text();
    }
    // On success the program's stderr is returned, empty or not, rather than "".
    return app_->stderr_text();
}

std::string with_retries(int tries, const std::function<std::string(int attempt)>& attempt) {
    std::string failures;
    // Attempts are numbered from 1; the first success ends the loop and drops the earlier
    // failures.
    for (int i = 1; i <= tries; ++i) {
        const std::string failure = attempt(i);
        if (failure.empty()) {
            return "";
        }
        std::cout << "[ retry    ] try " << i << " of " << tries << " failed: " << failure
                  << std::endl;
        failures += "try " + std::to_string(i) + ": " + failure + "\n";
    }
    return failures;
}

}  // namespace window_test
