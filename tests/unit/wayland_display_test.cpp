// How the Wayland window finds its compositor: what keeps it from one, told in the user's
// words before or after connecting, and a compositor that answers without what the window needs.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "display/wayland/display_socket.h"
#include "display/wayland/open_window.h"

namespace {

using display::wayland::display_obstacle;

// A folder of its own for the test's sockets, gone with it.
class ScratchFolder {
public:
    // mkdtemp rewrites the XXXXXX in place, so it needs the string's writable buffer. On failure
    // the test is marked failed and path_ keeps the unreplaced pattern.
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wayland-test-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch folder: " << std::strerror(errno);
        }
        path_ = pattern;
    }
    // remove_all also takes the sockets and files the tests created inside.
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A Unix socket bound at `path`; listening for connections when `listening`, else left as a
// compositor that ended leaves its socket.
int bind_socket(const std::string& path, bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most size - 1 bytes leaves the last byte zero from the value-initialised address,
    // so the path is always terminated; a longer path is cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (listening && listen(fd, 1) != 0)) {
        ADD_FAILURE() << "cannot make the socket " << path << ": " << std::strerror(errno);
    }
    // Closing right after bind leaves the socket file in the folder with nothing accepting on it.
    // Returning -1 leaves callers no descriptor to close.
    if (!listening) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sets an environment variable for a test's length, or unsets it (nullopt).
class ScopedVariable {
public:
    // The old value is saved before the change, nullopt when unset, so the destructor restores the
    // variable exactly or unsets it again.
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedVariable() { set(old_); }

private:
    void set(const std::optional<std::string>& value) const {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// display_obstacle checks the variables and then the socket path. A leftover socket of an ended
// compositor passes here ("wayland-ended" gives ""). A missing name, a regular file or a
// nonexistent runtime folder is reported as a failed connection.
TEST(WaylandDisplay, WhatKeepsTheProgramFromTheCompositorIsToldBeforeItConnects) {
    const ScratchFolder runtime;
    bind_socket(runtime.path() + "/wayland-ended", false);
    // A regular file whose name is used as a display name, to show that a non-socket is refused.
    std::ofstream(runtime.path() + "/not-a-socket") << "a file\n";
    const std::string absolute = runtime.path() + "/wayland-ended";
    // Points into runtime's string, which outlives the table.
    const char* const dir = runtime.path().c_str();
    const struct {
        const char* wayland_display;
        const char* runtime_dir;
        std::string obstacle;
    } cases[] = {
        {nullptr, dir, "no Wayland display (WAYLAND_DISPLAY is not set)"},
        {"", dir, "no Wayland display (WAYLAND_DISPLAY is not set)"},
        {"wayland-1", nullptr, "no Wayland display (XDG_RUNTIME_DIR is not set)"},
        {"wayland-1", "", "no Wayland display (XDG_RUNTIME_DIR is not set)"},
        {"wayland-1", "run/user/1000",
         "no Wayland display (XDG_RUNTIME_DIR is not an absolute path)"},
        {"wayland-ended", dir, ""},
        {absolute.c_str(), nullptr, ""},
        {"wayland-none", dir, "cannot connect to the Wayland display \"wayland-none\""},
        {"not-a-socket", dir, "cannot connect to the Wayland display \"not-a-socket\""},
        {"wayland-1", "/nonexistent", "cannot connect to the Wayland display \"wayland-1\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_obstacle(c.wayland_display, c.runtime_dir), c.obstacle)
            << (c.wayland_display != nullptr ? c.wayland_display : "(unset)") << " in "
            << (c.runtime_dir != nullptr ? c.runtime_dir : "(unset)");
    }
}

// No backend then, and the reason, so that the program can try the next window system.
TEST(WaylandDisplay, NoCompositorAnsweringGivesNoWindowAndSaysWhy) {
    // Unlike display_obstacle, open_window really connects, so the leftover socket "wayland-ended"
    // fails here.
    const ScratchFolder runtime;
    bind_socket(runtime.path() + "/wayland-ended", false);
    const struct {
        std::optional<std::string> wayland_display;
        std::string obstacle;
    } cases[] = {
        {std::nullopt, "no Wayland display (WAYLAND_DISPLAY is not set)"},
        {"wayland-none", "cannot connect to the Wayland display \"wayland-none\""},
        {"wayland-ended", "cannot connect to the Wayland display \"wayland-ended\""},
    };
    // Set once for all cases. Each iteration's WAYLAND_DISPLAY is restored at the end of that
    // iteration, before the next case sets it.
    const ScopedVariable runtime_dir("XDG_RUNTIME_DIR", runtime.path());
    for (const auto& c : cases) {
        const ScopedVariable wayland_display("WAYLAND_DISPLAY", c.wayland_display);
        // In these cases open_window returns a null backend and a reason rather than throwing.
        const display::OpenedWindow opened = display::wayland::open_window("engine-cycle");
        EXPECT_EQ(opened.backend, nullptr) << c.obstacle;
        EXPECT_EQ(opened.obstacle, c.obstacle);
    }
}

// Writes the 32-bit words and strings of Wayland's wire format.
class Message {
public:
    // The header is the object id, then the opcode in the low 16 bits of the second word; send
    // adds the size later.
    Message(std::uint32_t object, std::uint16_t opcode) : words_{object, opcode} {}
    Message& word(std::uint32_t value) {
        words_.push_back(value);
        return *this;
    }
    // A string is its byte count including the terminating zero, then the bytes zero-padded to
    // whole words. Example: "wl_shm" has 7 bytes and takes (7 + 3) / 4 = 2 words, with the padding
    // zeroed by the value-initialised vector.
    Message& text(const std::string& value) {
        const std::size_t bytes = value.size() + 1;
        words_.push_back(static_cast<std::uint32_t>(bytes));
        std::vector<std::uint32_t> padded((bytes + 3) / 4);
        std::memcpy(padded.data(), value.c_str(), bytes);
        words_.insert(words_.end(), padded.begin(), padded.end());
        return *this;
    }
    void send(int fd) {
        // The message size in bytes, header included, goes into the high 16 bits of the second
        // word. Example: a sync reply of three words carries 12.
        words_[1] |= static_cast<std::uint32_t>(words_.size() * 4) << 16;
        const auto bytes = static_cast<ssize_t>(words_.size() * 4);
        // Expects a single write to take the whole message.
        EXPECT_EQ(write(fd, words_.data(), static_cast<std::size_t>(bytes)), bytes);
    }

private:
    std::vector<std::uint32_t> words_;
};

// A compositor that answers at `socket` and offers only `globals`: it announces them to the
// registry and answers each sync, until its one client goes.
class BareCompositor {
public:
    // Members initialise in declaration order, so listener_ and globals_ are ready before thread_
    // starts serve.
    BareCompositor(const std::string& socket, std::vector<std::string> globals)
        : listener_(bind_socket(socket, true)),
          globals_(std::move(globals)),
          thread_([this] { serve(); }) {}
    // Joining waits until serve ends, when its client closes or ten seconds pass without data;
    // only then is the listening socket closed.
    ~BareCompositor() {
        thread_.join();
        close(listener_);
    }

private:
    // wl_display's requests and events.
    static constexpr std::uint32_t kDisplay = 1;
    static constexpr std::uint16_t kSync = 0;
    static constexpr std::uint16_t kGetRegistry = 1;
    // kSync and kGetRegistry are requests on wl_display; kDeleteId is an event, so sharing the
    // value 1 with get_registry is no clash.
    static constexpr std::uint16_t kDeleteId = 1;

    // Waits up to ten seconds for one client, then reads until the client closes, a read fails, or
    // ten seconds pass in silence. Each read is appended and passed to answer, which keeps any
    // incomplete request for the next read.
    void serve() {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 10'000) != 1) {
            return;
        }
        const int client = accept(listener_, nullptr, nullptr);
        std::vector<std::uint32_t> words;
        for (pollfd reading{client, POLLIN, 0}; poll(&reading, 1, 10'000) == 1;) {
            std::uint32_t got[256];
            const ssize_t bytes = read(client, got, sizeof got);
            if (bytes <= 0) {
                break;
            }
            words.insert(words.end(), got, got + bytes / 4);
            answer(client, words);
        }
        close(client);
    }

    // Answers the complete requests at the start of `words` and drops them.
    void answer(int client, std::vector<std::uint32_t>& words) const {
        std::size_t at = 0;
        // A request is complete once its header is in and its byte size, from the high 16 bits,
        // fits. Example: get_registry is 3 words, size 12, so it needs at + 3 words.
        while (at + 2 <= words.size() && at + (words[at + 1] >> 16) / 4 <= words.size()) {
            const std::uint32_t object = words[at];
            const auto opcode = static_cast<std::uint16_t>(words[at + 1] & 0xffff);
            // Both handled requests carry the new object's id as their first argument.
            const std::uint32_t new_id = words[at + 2];
            if (object == kDisplay && opcode == kGetRegistry) {
                std::uint32_t name = 1;
                for (const std::string& global : globals_) {
                    // Each global is a wl_registry.global event (opcode 0) with names counted from
                    // 1, the interface string and version 1.
                    Message(new_id, 0).word(name++).text(global).word(1).send(client);
                }
            } else if (object == kDisplay && opcode == kSync) {
                // Answers a sync with the callback's done event, then releases the callback's id
                // with delete_id.
                Message(new_id, 0).word(0).send(client);
                Message(kDisplay, kDeleteId).word(new_id).send(client);
            }
            at += (words[at + 1] >> 16) / 4;
        }
        // Drops only the answered requests; a partial one stays at the front.
        words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at));
    }

    int listener_;
    std::vector<std::string> globals_;
    std::thread thread_;
};

// The compositor offers everything but wl_subcompositor, and open_window throws a Failure naming
// it rather than returning a reason. The compositor is built after the variables, so it is
// destroyed, and its thread joined, before they are restored.
TEST(WaylandDisplay, ACompositorWithoutWhatTheWindowNeedsIsAFailure) {
    const ScratchFolder runtime;
    const ScopedVariable runtime_dir("XDG_RUNTIME_DIR", runtime.path());
    const ScopedVariable wayland_display("WAYLAND_DISPLAY", "wayland-bare");
    const BareCompositor compositor(runtime.path() + "/wayland-bare",
                                    {"wl_compositor", "wl_shm", "xdg_wm_base"});
    try {
        display::wayland::open_window("engine-cycle");
        ADD_FAILURE() << "a window opened on a compositor with no sub-surfaces";
    } catch (const common::Failure& failure) {
        EXPECT_STREQ(failure.what(),
                     "cannot open the window: the Wayland compositor does not offer "
                     "wl_subcompositor");
    }
}

}  // namespace
