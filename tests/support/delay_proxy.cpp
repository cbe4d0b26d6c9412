/*
 * Sits between a program and a local X server as a fake display with added latency. The
 * constructor claims a free display number with an X-style lock file, listens on both the abstract
 * and the filesystem socket for that number, and starts a thread running forward(). For each
 * accepted connection, forward() opens a connection to the real server's socket and relays bytes
 * both ways. Each chunk read is held until a due time drawn from the latency range, without ever
 * passing a chunk ahead of it. The destructor wakes the thread through a pipe, joins it, and
 * removes the socket and the lock.
 */
#include "delay_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <optional>
#include <vector>

#include "harness_common.h"

namespace window_test {

namespace {

// One read's worth of bytes, and the earliest time it may be passed on.
struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
};

// One direction of a forwarded connection: what was read from `from` and waits to go to `to`.
struct Way {
    int from;
    int to;
    std::deque<Chunk> held;
    // Writes can be partial; the rest of the front chunk is sent from this offset next time.
    std::size_t front_sent = 0;  // bytes of the front chunk already written
    bool ended = false;          // `from` reached its end
    bool blocked = false;        // `to` took no more: wait until it can
};

struct Link {
    Way up;    // program to server
    Way down;  // server to program
    // Set when a read or write failed; the link is closed on the next pass of forward().
    bool broken = false;
};

sockaddr_un unix_address(const std::string& path, bool abstract, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t start = abstract ? 1 : 0;  // the abstract namespace: a leading NUL
    std::memcpy(address.sun_path + start, path.data(), path.size());
    // The abstract form puts a NUL first and counts no terminator; the path form counts the
    // trailing NUL. For the 19-character "/tmp/.X11-unix/X150", both lengths are offsetof + 20,
    // with different layouts.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size() +
                                    (abstract ? 0 : 1));
    return address;
}

int listen_on(const std::string& path, bool abstract) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    socklen_t length = 0;
    const sockaddr_un address = unix_address(path, abstract, length);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        listen(fd, 16) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Takes a display number with its lock file, naming this process as an X server does, so that
// no server started meanwhile picks it; a lock whose process is gone is taken over.
bool lock_display(const std::string& lock_path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes creation atomic, so only one process can create the lock file.
        const int fd = open(lock_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (fd >= 0) {
            char text[16];
            const int length =
                std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
            const bool written = write(fd, text, static_cast<std::size_t>(length)) == length;
            close(fd);
            return written;
        }
        FILE* held = std::fopen(lock_path.c_str(), "r");
        int owner = 0;
        const bool read = held != nullptr && std::fscanf(held, "%d", &owner) == 1;
        if (held != nullptr) {
            std::fclose(held);
        }
        // Only a readable positive pid for which kill reports ESRCH counts as stale; a live owner,
        // or EPERM from another user's process, keeps the lock. A stale lock is removed and
        // creation retried once.
        if (!read || owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) {
            return false;
        }
        unlink(lock_path.c_str());
    }
    return false;
}

// Writes what is due on `way`; false when its destination failed.
bool send_due(Way& way, Clock::time_point now) {
    while (!way.held.empty() && way.held.front().due <= now) {
        Chunk& front = way.held.front();
        const ssize_t sent = send(way.to, front.bytes.data() + way.front_sent,
                                  front.bytes.size() - way.front_sent, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // forward() then polls `to` for POLLOUT and leaves this way out of its timeout.
                way.blocked = true;
                return true;
            }
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        way.front_sent += static_cast<std::size_t>(sent);
        if (way.front_sent == front.bytes.size()) {
            way.held.pop_front();
            way.front_sent = 0;
        }
    }
    // Reached only when nothing due is left, either because the queue is empty or because its
    // front is not yet due.
    way.blocked = false;
    return true;
}

// Reads what `way.from` has; false when it failed.
bool take_in(Way& way, Clock::time_point due) {
    // Up to 64 KiB per read, one read each time poll reports the descriptor.
    std::vector<char> buffer(1 << 16);
    const ssize_t got = read(way.from, buffer.data(), buffer.size());
    if (got < 0) {
        // A would-block or interrupted read is not a failure; only other errors break the link.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    if (got == 0) {
        way.ended = true;
        return true;
    }
    buffer.resize(static_cast<std::size_t>(got));
    // Never before the chunk ahead of it: the bytes keep their order.
    if (!way.held.empty()) {
        // For example, with a chunk held until t+30 ms, a new chunk drawn for t+5 ms is held until
        // t+30 ms as well.
        due = std::max(due, way.held.back().due);
    }
    way.held.push_back({due, std::move(buffer)});
    return true;
}

}  // namespace

DelayProxy::DelayProxy(const std::string& server_display, Latency latency)
    : latency_(latency), random_(std::random_device{}()) {
    // Only the ":N" form names a socket under /tmp/.X11-unix; a host-qualified display is
    // rejected.
    if (server_display.size() < 2 || server_display[0] != ':') {
        harness_failure("the delaying proxy needs a local display, not " + server_display);
    }
    server_socket_ = "/tmp/.X11-unix/X" + server_display.substr(1);
    // The destructor writes one byte here; forward() sees it as readable and returns.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        harness_failure("pipe: " + std::string(std::strerror(errno)));
    }
    // Well above the numbers Xvfb -displayfd takes first.
    for (int number = 150; number < 1000 && listener_ < 0; ++number) {
        const std::string lock_path = "/tmp/.X" + std::to_string(number) + "-lock";
        if (!lock_display(lock_path)) {
            continue;
        }
        const std::string socket_path = "/tmp/.X11-unix/X" + std::to_string(number);
        // If the abstract name is taken, the lock is released and the next number is tried.
        abstract_listener_ = listen_on(socket_path, true);
        if (abstract_listener_ < 0) {
            unlink(lock_path.c_str());
            continue;
        }
        // The lock is ours: a socket left at the path is a dead server's.
        unlink(socket_path.c_str());
        listener_ = listen_on(socket_path, false);
        if (listener_ < 0) {
            close(abstract_listener_);
            abstract_listener_ = -1;
            unlink(lock_path.c_str());
            continue;
        }
        display_ = ":" + std::to_string(number);
        socket_path_ = socket_path;
        lock_path_ = lock_path;
    }
    if (listener_ < 0) {
        close(wake_[0]);
        close(wake_[1]);
        harness_failure("the delaying proxy found no free display number");
    }
    // Started last, so that the thread sees every member already set.
    thread_ = std::thread([this] { forward(); });
}

DelayProxy::~DelayProxy() {
    const char stop = 0;
    if (write(wake_[1], &stop, 1) != 1) {
        std::perror("delaying proxy: stopping");
    }
    thread_.join();
    for (const int fd : {listener_, abstract_listener_, wake_[0], wake_[1]}) {
        close(fd);
    }
    unlink(socket_path_.c_str());
    unlink(lock_path_.c_str());
}

std::chrono::microseconds DelayProxy::draw_latency() {
    // A uniform draw over the inclusive range of the two counts, read as microseconds;
    // uniform_int_distribution needs least <= most.
    std::uniform_int_distribution<long> draw(latency_.least.count(), latency_.most.count());
    return std::chrono::microseconds(draw(random_));
}

void DelayProxy::forward() {
    std::list<Link> links;
    for (;;) {
        Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> next_due;
        for (Link& link : links) {
            for (Way* way : {&link.up, &link.down}) {
                // Broken links send nothing more; they are removed just below.
                if (!link.broken && !send_due(*way, now)) {
                    link.broken = true;
                }
                if (!way->blocked && !way->held.empty()) {
                    // The timeout aims at the earliest due front chunk; blocked ways wait for
                    // POLLOUT instead.
                    next_due =
                        std::min(next_due.value_or(way->held.front().due), way->held.front().due);
                }
            }
        }
        // A link ends once either side ended and what it sent has been passed on.
        links.remove_if([](const Link& link) {
            // Closing up.from and up.to closes both descriptors, since the down way holds the same
            // two descriptors reversed.
            const bool done = link.broken || (link.up.ended && link.up.held.empty()) ||
                              (link.down.ended && link.down.held.empty());
            if (done) {
                close(link.up.from);
                close(link.up.to);
            }
            return done;
        });

        // Indexes 0 to 2 are fixed: wake pipe, filesystem listener, abstract listener; the code
        // after ppoll relies on this order.
        std::vector<pollfd> fds{
            {wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {abstract_listener_, POLLIN, 0}};
        for (const Link& link : links) {
            for (const Way* way : {&link.up, &link.down}) {
                if (!way->ended) {
                    fds.push_back({way->from, POLLIN, 0});
                }
                if (way->blocked) {
                    fds.push_back({way->to, POLLOUT, 0});
                }
            }
        }
        timespec timeout{};
        if (next_due) {
            // Overdue chunks give a zero timeout. For example, 2.5 ms left becomes {0 s, 2500000
            // ns}; with nothing held, a null timeout waits for input only.
            const auto left = std::max(Clock::duration::zero(), *next_due - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout = {static_cast<time_t>(ns / 1'000'000'000),
                       static_cast<long>(ns % 1'000'000'000)};
        }
        const bool failed =
            ppoll(fds.data(), fds.size(), next_due ? &timeout : nullptr, nullptr) < 0 &&
            errno != EINTR;
        if (failed) {
            std::perror("delaying proxy: ppoll");
        }
        // On a wake byte or a poll failure, every link is closed and held bytes are dropped.
        if (failed || fds[0].revents != 0) {
            for (Link& link : links) {
                close(link.up.from);
                close(link.up.to);
            }
            return;
        }
        now = Clock::now();
        // One accept per ready listener per pass; further pending connections make poll return
        // again at once.
        for (const pollfd& listening : {fds[1], fds[2]}) {
            if (listening.revents == 0) {
                continue;
            }
            const int program =
                accept4(listening.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (program < 0) {
                continue;
            }
            // The server socket stays blocking until connected, so connect completes before it is
            // made non-blocking.
            const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            socklen_t length = 0;
            const sockaddr_un address = unix_address(server_socket_, false, length);
            if (server < 0 ||
                connect(server, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
                std::perror("delaying proxy: connecting to the X server");
                close(program);
                if (server >= 0) {
                    close(server);
                }
                continue;
            }
            fcntl(server, F_SETFL, fcntl(server, F_GETFL) | O_NONBLOCK);
            // up carries program to server and down server to program, over the same two
            // descriptors.
            links.push_back({{program, server, {}, 0, false, false},
                             {server, program, {}, 0, false, false},
                             false});
        }
        // Every fd polled for reading is a link's `from`: read whatever has come in.
        for (Link& link : links) {
            for (Way* way : {&link.up, &link.down}) {
                // The search starts past the three fixed entries. Links accepted in this pass were
                // not polled, so they are first read on the next pass.
                const auto polled = std::find_if(fds.begin() + 3, fds.end(), [&](const pollfd& p) {
                    return p.fd == way->from && (p.events & POLLIN) != 0;
                });
                if (polled != fds.end() && polled->revents != 0 &&
                    !take_in(*way, now + draw_latency())) {
                    link.broken = true;
                }
            }
        }
    }
}

}  // namespace window_test
