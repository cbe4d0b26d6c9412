#include "display/player_window.h"

#include <string>
#include <utility>

#include "common/failure.h"
#include "input/end_request.h"

namespace display {

namespace {

// More events than this between two rounds come only from a flood; the rest of it is dropped,
// but for an end request, so that a round's work and memory stay bounded.
constexpr std::size_t kMaxEventsPerRound = 65536;

// `time` + `duration`, or the end of time where that lies beyond it.
std::chrono::steady_clock::time_point later(std::chrono::steady_clock::time_point time,
                                            std::chrono::nanoseconds duration) {
    using Clock = std::chrono::steady_clock;
    if (duration >= Clock::time_point::max() - time) {
        return Clock::time_point::max();
    }
    return time + std::chrono::duration_cast<Clock::duration>(duration);
}

}  // namespace

PlayerWindow::PlayerWindow(std::unique_ptr<WindowBackend> backend) : backend_(std::move(backend)) {}

PlayerWindow::~PlayerWindow() {
    // The loader's thread may still be decoding into memory the backend does not own.
    loader_.reset();
    backend_.reset();
}

void PlayerWindow::take_frames_from(std::unique_ptr<frames::FrameLoader> loader) {
    if (loader->size() != player::kFrameCount) {
        throw common::Failure("the program carries " + std::to_string(loader->size()) +
                              " frames, not 24");
    }
    loader_ = std::move(loader);
}

void PlayerWindow::load_holder(std::uint32_t index) {
    if (!loader_) {
        throw common::Failure("frame holder " + std::to_string(index + 1) + " has no picture");
    }
    loader_->load(index, [&](frames::DecodedFrame& frame) { store().keep(index, frame); });
    for (std::uint32_t i = 0; i < player::kFrameCount; ++i) {
        if (!store().holds(i)) {
            return;
        }
    }
    loader_.reset();
}

void PlayerWindow::show_window() {
    backend_->show_window();
}

void PlayerWindow::run(player::Player& player) {
    player::run_to_end(player, [this](std::chrono::nanoseconds duration) {
        // A step with no wait is followed at once by the next, which takes the input.
        return duration <= std::chrono::nanoseconds::zero() || wait(duration);
    });
}

player::PictureRef PlayerWindow::holder_picture(int holder) {
    if (holder < 1 || holder > player::kFrameCount) {
        throw common::Failure("frame holder " + std::to_string(holder) + " has no picture");
    }
    const auto index = static_cast<std::uint32_t>(holder - 1);
    if (!store().holds(index)) {
        load_holder(index);
    }
    return player::PictureRef{index};
}

void PlayerWindow::show(player::PictureRef picture) {
    if (!store().holds(picture.id)) {
        throw common::Failure("picture " + std::to_string(picture.id) + " does not exist");
    }
    on_screen_ = picture.id;
    store().show(picture.id);
    shown_at_ = Clock::now();
}

void PlayerWindow::read_input() {
    backend_->read_input([this](const WindowInput& input) { take(input); });
}

void PlayerWindow::take(const WindowInput& input) {
    if (std::holds_alternative<Exposed>(input)) {
        exposed_ = true;
        return;
    }
    if (std::holds_alternative<Resized>(input)) {
        resized_ = true;
        return;
    }
    translated_.clear();
    translator_.translate(input, translated_);
    for (const player::Event& event : translated_) {
        const bool ends = input::is_end_request(event);
        // Past a flood's length only an end request is kept, and one is enough.
        if (arrived_.size() < kMaxEventsPerRound || (ends && !end_requested_)) {
            arrived_.push_back(event);
        }
        end_requested_ = end_requested_ || ends;
    }
}

void PlayerWindow::repaint_if_needed() {
    if (exposed_ || resized_) {
        // The picture keeps its size at the top-left and the background fills the rest.
        store().repaint(on_screen_, resized_);
        exposed_ = false;
        resized_ = false;
    }
}

void PlayerWindow::take_pending_events(std::vector<player::Event>& events) {
    read_input();
    events.insert(events.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
    end_requested_ = false;
    // A flood's worth of room goes back once the flood is over.
    if (arrived_.capacity() > 4096) {
        arrived_.shrink_to_fit();
    }
    repaint_if_needed();
}

bool PlayerWindow::wait(std::chrono::nanoseconds duration) {
    const Clock::time_point deadline = later(schedule_.due(shown_at_, duration), duration);
    schedule_.next_due_at(deadline);
    return wait_until(deadline);
}

bool PlayerWindow::wait_until(Clock::time_point deadline) {
    // The step before took what had arrived, and a backend's sleep ends at once when more
    // waits: no read is needed before the first sleep.
    while (Clock::now() < deadline) {
        backend_->sleep_until_input(deadline);
        // What arrived by the deadline is taken by the event round that follows at once.
        if (Clock::now() >= deadline) {
            return true;
        }
        // Only end requests and repaints are acted on here; every other event waits for the
        // round that follows.
        read_input();
        if (end_requested_) {
            return false;
        }
        repaint_if_needed();
    }
    return true;
}

}  // namespace display
