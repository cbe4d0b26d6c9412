/*
 * Watches a window from a thread of its own. watch opens its own X connection and grabs the window
 * about every half millisecond; whenever the grab's hash changes, it records which built-in frame
 * the new picture shows. The test thread reads that record through changes, changes_between and
 * frames_known under mutex_, and ends the thread with stop or the destructor. A failure inside the
 * thread is kept as text and rethrown by the next call to changes.
 */
#include "screen_watcher.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "frame_catalog.h"
#include "viewer.h"
#include "window_grabber.h"
#include "x_session.h"

namespace window_test {

namespace {

// Copies the window's inner area, top byte cleared, in the catalog's row layout and asks the
// catalog; -1 when no frame is identified.
int identify(const WindowGrabber& grabber, const FrameCatalog& catalog) {
    std::vector<std::uint32_t> picture;
    picture.reserve(FrameCatalog::kVisibleWidth * FrameCatalog::kVisibleHeight);
    for (int y = 0; y < FrameCatalog::kVisibleHeight; ++y) {
        for (int x = 0; x < FrameCatalog::kVisibleWidth; ++x) {
            picture.push_back(grabber.pixel(kInnerLeft + x, kInnerTop + y) & 0xFFFFFFu);
        }
    }
    return catalog.identify(picture).value_or(-1);
}

}  // namespace

std::vector<ScreenChange> ScreenWatcher::changes() {
    const std::lock_guard lock(mutex_);
    if (!failure_.empty()) {
        throw std::runtime_error(failure_);
    }
    return changes_;
}

std::vector<ScreenChange> ScreenWatcher::changes_between(Clock::time_point from,
                                                         Clock::time_point to) {
    std::vector<ScreenChange> between;
    for (const ScreenChange& change : changes()) {
        // Both ends of the range are inclusive.
        if (change.seen >= from && change.seen <= to) {
            between.push_back(change);
        }
    }
    return between;
}

std::vector<ScreenChange> ScreenWatcher::stop() {
    finish();
    return changes();
}

std::size_t ScreenWatcher::frames_known() {
    const std::lock_guard lock(mutex_);
    return frames_known_;
}

void ScreenWatcher::finish() {
    // The thread checks stopping_ once per round, so join returns after the grab and sleep in
    // progress.
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ScreenWatcher::watch(const std::string& display_name, ::Window window) {
    try {
        XSession x(display_name);
        WindowGrabber grabber(x.display());
        const FrameCatalog& catalog = FrameCatalog::built_in();
        // Each picture is told apart once; after that its hash names it.
        std::unordered_map<std::uint64_t, int> frame_of;
        std::optional<std::uint64_t> last;
        Clock::time_point last_grab{};
        while (!stopping_) {
            if (grabber.grab(window)) {
                const Clock::time_point seen = Clock::now();
                const std::uint64_t hash = grabber.hash();
                // last starts empty, so the first successful grab always counts as a change.
                if (hash != last) {
                    auto known = frame_of.find(hash);
                    if (known == frame_of.end()) {
                        // Identifying means a full match against the catalog, so it is done once
                        // per distinct hash and cached.
                        known = frame_of.emplace(hash, identify(grabber, catalog)).first;
                    }
                    const std::lock_guard lock(mutex_);
                    // unsure is the time since the previous successful grab; for the first change
                    // last_grab is still the clock's epoch, so its value is very large.
                    changes_.push_back({known->second, seen, seen - last_grab});
                    // Counts cached pictures that matched a frame: distinct hashes, not distinct
                    // frames.
                    frames_known_ = static_cast<std::size_t>(
                        std::count_if(frame_of.begin(), frame_of.end(),
                                      [](const auto& entry) { return entry.second >= 0; }));
                    last = hash;
                }
                // Updated on every successful grab, changed or not, so unsure spans only back to
                // the last grab of the old picture.
                last_grab = seen;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    } catch (const std::exception& failure) {
        const std::lock_guard lock(mutex_);
        // The thread ends here; the message waits for the next call to changes.
        failure_ = failure.what();
    }
}

}  // namespace window_test
