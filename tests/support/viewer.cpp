#include "viewer.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace window_test {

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
    window_ = x_->find_window_of(app_->pid(), patience(window_timeout));
    if (window_ == 0) {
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

std::optional<int> Viewer::frame_now() {
    const auto picture = x_->capture(window_, kInnerLeft, kInnerTop, FrameCatalog::kVisibleWidth,
                                     FrameCatalog::kVisibleHeight);
    return FrameCatalog::built_in().identify(picture);
}

std::string Viewer::picture_problem() {
    const auto client = x_->capture(window_, 0, 0, 512, 384);
    if (client.size() != 512u * 384u) {
        return "the window could not be read";
    }
    auto at = [&](int col, int row) {
        return client[static_cast<std::size_t>(row) * 512 + static_cast<std::size_t>(col)];
    };
    const int tolerance = DesktopKind::from_environment().channel_tolerance();
    auto wrong = [&](int col, int row, std::uint32_t expected, const char* where) -> std::string {
        if (differing_pixels({at(col, row)}, {expected}, tolerance) == 0) {
            return "";
        }
        std::ostringstream text;
        text << where << " at (" << col << ", " << row << ") is " << std::hex << at(col, row)
             << ", not " << expected;
        return text.str();
    };
    constexpr std::uint32_t kShadow = 0x808080, kDarkShadow = 0x404040, kHighlight = 0xFFFFFF,
                            kLight = 0xD4D0C8;
    std::string problem;
    for (int col = 0; col <= 510 && problem.empty(); ++col) {
        problem = wrong(col, 0, kShadow, "the top edge");
    }
    for (int row = 0; row < 384 && problem.empty(); ++row) {
        problem = wrong(0, row, kShadow, "the left edge");
        if (problem.empty()) {
            problem = wrong(511, row, kHighlight, "the right edge");
        }
    }
    for (int col = 1; col <= 509 && problem.empty(); ++col) {
        problem = wrong(col, 1, kDarkShadow, "the inner top edge");
    }
    for (int row = 1; row < 384 && problem.empty(); ++row) {
        problem = wrong(1, row, kDarkShadow, "the inner left edge");
        if (problem.empty()) {
            problem = wrong(510, row, kLight, "the inner right edge");
        }
    }
    if (!problem.empty()) {
        return problem;
    }
    std::vector<std::uint32_t> inner;
    for (int row = kInnerTop; row <= kInnerBottom; ++row) {
        for (int col = kInnerLeft; col <= kInnerRight; ++col) {
            inner.push_back(at(col, row));
        }
    }
    const FrameCatalog::Match match = FrameCatalog::built_in().nearest(inner);
    if (match.frame < 0 || match.second < 0.01) {
        return "the picture is no built-in frame";
    }
    const std::size_t off = differing_pixels(inner, FrameCatalog::built_in().visible(match.frame),
                                             std::max(tolerance, 2));
    if (off != 0) {
        std::ostringstream text;
        text << "the picture differs from frame " << match.frame << " in " << off
             << " pixels (first pixel " << std::hex << inner[0] << " against "
             << FrameCatalog::built_in().visible(match.frame)[0] << ")";
        return text.str();
    }
    return "";
}

std::optional<Viewer::Seen> Viewer::next_frame(int from, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + patience(timeout);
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
        if (frame && frame != last) {
            ++changes;
            last = frame;
        }
    }
    return changes / std::chrono::duration<double>(Clock::now() - start).count();
}

std::chrono::duration<double> Viewer::mean_period(int changes,
                                                  std::chrono::milliseconds timeout_each) {
    auto first = next_frame(frame_now().value_or(-1), timeout_each);
    if (!first) {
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

std::optional<ExitStatus> Viewer::end_with_escape(std::chrono::milliseconds timeout) {
    x_->type(XK_Escape);
    return app_->wait_for_exit(patience(timeout));
}

std::string Viewer::end_cleanly() {
    const auto status = end_with_escape(std::chrono::seconds(5));
    if (!status || !status->exited || status->code != 0) {
        return "ESC did not end the program with status 0" +
               (status ? ": " + status->describe() : std::string());
    }
    return app_->stderr_text();
}

std::string with_retries(int tries, const std::function<std::string(int attempt)>& attempt) {
    std::string failures;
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
