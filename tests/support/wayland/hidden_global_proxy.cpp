/*
 * A background thread accepts Wayland clients on a socket of its own, opens a matching connection
 * to the compositor for each one, and relays bytes and passed file descriptors both ways. Each
 * direction is a Stream that buffers raw bytes until whole messages are framed.
 * Client-to-compositor traffic records the ids of registries the client creates.
 * Compositor-to-client traffic drops global events on those registries whose interface is the
 * hidden one. The constructor binds and listens before starting the thread, and the destructor
 * wakes it through a pipe, joins it, then closes and unlinks.
 */
#include "hidden_global_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace window_test {

namespace {

// Upper bound on descriptors taken in by one recvmsg and sent by one sendmsg; both control buffers
// are sized from it.
constexpr std::size_t kMaxFds = 28;

// Returns a connected descriptor or -1, closing the socket when connect fails; the zeroed address
// and the size minus one keep sun_path terminated even for a long path.
int connect_to(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// One direction of one client's connection: the bytes read, whole messages passed on.
struct Stream {
    // The socket read from; `to` is the one written to, and the two streams of a client share the
    // same pair in opposite roles.
    int from;
    int to;
    // Bytes read but not yet forming a whole message; they wait for the next read.
    std::vector<unsigned char> pending;
    // Descriptors received and not yet sent on; send_on closes them once they have gone out.
    std::vector<int> fds;
};

// Reads a 32-bit value in host byte order, which is the Wayland wire order; memcpy allows any
// alignment within the buffer.
std::uint32_t word(const unsigned char* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Reads what `stream.from` holds; false when it is closed.
bool read_into(Stream& stream) {
    // At most 64 KiB per read; anything more stays in the socket and wakes the next poll.
    std::array<unsigned char, 65536> buffer;
    iovec io{buffer.data(), buffer.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * kMaxFds)> control;
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    // Zero means the peer closed and a negative result is an error; both end the client.
    const ssize_t got = recvmsg(stream.from, &message, MSG_CMSG_CLOEXEC);
    if (got <= 0) {
        return false;
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            // Descriptor count is the payload length over the size of int; two descriptors give
            // CMSG_LEN(8) - CMSG_LEN(0) = 8 bytes, so 2.
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const auto* fds = reinterpret_cast<const int*>(CMSG_DATA(header));
            stream.fds.insert(stream.fds.end(), fds, fds + count);
        }
    }
    // Appended after any partial message already held, so framing carries across reads.
    stream.pending.insert(stream.pending.end(), buffer.begin(), buffer.begin() + got);
    return true;
}

// Sends `bytes` and every descriptor read so far to `stream.to`.
bool send_on(Stream& stream, const std::vector<unsigned char>& bytes) {
    // Nothing to send: no sendmsg at all.
    if (bytes.empty() && stream.fds.empty()) {
        return true;
    }
    iovec io{const_cast<unsigned char*>(bytes.data()), bytes.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * kMaxFds)> control{};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    if (!stream.fds.empty()) {
        message.msg_control = control.data();
        // Sized to the descriptors actually held, not to kMaxFds.
        message.msg_controllen = CMSG_SPACE(sizeof(int) * stream.fds.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * stream.fds.size());
        std::memcpy(CMSG_DATA(header), stream.fds.data(), sizeof(int) * stream.fds.size());
    }
    std::size_t sent = 0;
    // The first sendmsg carries the descriptors; clearing the control part afterwards sends them
    // only once while the rest of the bytes go out from the new offset. The control test lets
    // descriptors go even with no bytes.
    while (sent < bytes.size() || message.msg_controllen != 0) {
        const ssize_t wrote = sendmsg(stream.to, &message, MSG_NOSIGNAL);
        if (wrote < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(wrote);
        io.iov_base = const_cast<unsigned char*>(bytes.data()) + sent;
        io.iov_len = bytes.size() - sent;
        message.msg_control = nullptr;
        message.msg_controllen = 0;
        if (sent >= bytes.size()) {
            break;
        }
    }
    // The receiver now holds its own copies, so the proxy closes those it received.
    for (const int fd : stream.fds) {
        close(fd);
    }
    stream.fds.clear();
    return true;
}

// Passes each whole message of `stream` on, watching for registries the client makes
// (`registries` grows) or dropping the announcements of `hidden` (`registries` is read).
bool pass_messages(Stream& stream, std::set<std::uint32_t>& registries, bool from_client,
                   const std::string& hidden) {
    std::vector<unsigned char> out;
    std::size_t at = 0;
    // Each message starts with the object id, then a word with the size in the high 16 bits and
    // the opcode in the low 16; 0x000C0001 means 12 bytes, opcode 1.
    while (stream.pending.size() - at >= 8) {
        const unsigned char* message = stream.pending.data() + at;
        const std::uint32_t object = word(message);
        const std::uint32_t size = word(message + 4) >> 16;
        const std::uint32_t opcode = word(message + 4) & 0xffff;
        // A partial message waits for more bytes; a size below the header would never advance
        // `at`, so it stops the loop as well.
        if (size < 8 || stream.pending.size() - at < size) {
            break;
        }
        bool keep = true;
        // wl_display (object 1) request 1 is get_registry(new_id).
        if (from_client && object == 1 && opcode == 1 && size >= 12) {
            // Stores the registry's new id, so its events can be recognised coming down.
            registries.insert(word(message + 8));
        }
        // wl_registry event 0 is global(name, interface, version).
        if (!from_client && opcode == 0 && registries.count(object) != 0 && size >= 16) {
            // The length counts the terminating NUL: "wl_seat" has length 8 at bytes 16 to 23, and
            // the name is built from 7 chars.
            const std::uint32_t length = word(message + 12);
            if (length > 0 && 16 + length <= size) {
                const std::string interface(reinterpret_cast<const char*>(message + 16),
                                            length - 1);
                keep = interface != hidden;
            }
        }
        if (keep) {
            // A dropped global leaves no trace, so the client never learns its name and cannot
            // bind it.
            out.insert(out.end(), message, message + size);
        }
        at += size;
    }
    // Only consumed bytes go; a partial tail stays for the next read.
    stream.pending.erase(stream.pending.begin(),
                         stream.pending.begin() + static_cast<std::ptrdiff_t>(at));
    return send_on(stream, out);
}

}  // namespace

HiddenGlobalProxy::HiddenGlobalProxy(std::string socket_path, std::string compositor_path,
                                     std::string interface)
    : socket_path_(std::move(socket_path)),
      compositor_path_(std::move(compositor_path)),
      interface_(std::move(interface)) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path_.c_str(), sizeof address.sun_path - 1);
    // Removes any socket file already at the path, which would make bind fail.
    unlink(socket_path_.c_str());
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 || pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot listen at " + socket_path_ + ": " + std::strerror(errno));
    }
    // Started last, once every descriptor it polls exists.
    thread_ = std::thread([this] { serve(); });
}

HiddenGlobalProxy::~HiddenGlobalProxy() {
    if (stop_pipe_[1] >= 0) {
        // One byte wakes the poll; serve sees it on its first slot and returns before anything is
        // closed under it.
        [[maybe_unused]] const ssize_t wrote = write(stop_pipe_[1], "x", 1);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    for (const int fd : {listener_, stop_pipe_[0], stop_pipe_[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    unlink(socket_path_.c_str());
}

void HiddenGlobalProxy::serve() {
    struct Client {
        Stream up;    // client to compositor
        Stream down;  // compositor to client
        std::set<std::uint32_t> registries;
        bool open = true;
    };
    std::vector<std::unique_ptr<Client>> clients;
    for (;;) {
        // Rebuilt each round: slot 0 is the stop pipe, 1 the listener, then each client i at 2 +
        // 2i (up) and 3 + 2i (down); the second client's down is slot 5.
        std::vector<pollfd> waits{{stop_pipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto& client : clients) {
            waits.push_back({client->up.from, POLLIN, 0});
            waits.push_back({client->down.from, POLLIN, 0});
        }
        if (poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) {
            break;
        }
        // A stop request wins over any other ready socket.
        if (waits[0].revents != 0) {
            break;
        }
        if (waits[1].revents != 0) {
            const int accepted = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            const int compositor = accepted >= 0 ? connect_to(compositor_path_) : -1;
            if (compositor >= 0) {
                auto client = std::make_unique<Client>();
                client->up = {accepted, compositor, {}, {}};
                client->down = {compositor, accepted, {}, {}};
                clients.push_back(std::move(client));
                // The new client has no slots in `waits`, so indexing it below would run past the
                // end; poll reports other ready sockets again next round.
                continue;
            }
            if (accepted >= 0) {
                close(accepted);
            }
        }
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& client = *clients[i];
            const pollfd& up = waits[2 + 2 * i];
            const pollfd& down = waits[3 + 2 * i];
            if (up.revents != 0) {
                // Failure to read or to send marks the client closed.
                client.open = read_into(client.up) &&
                              pass_messages(client.up, client.registries, true, interface_);
            }
            if (client.open && down.revents != 0) {
                client.open = read_into(client.down) &&
                              pass_messages(client.down, client.registries, false, interface_);
            }
        }
        // Closed clients go only after the loop, so slot indexes stayed valid during it.
        for (auto it = clients.begin(); it != clients.end();) {
            if (!(*it)->open) {
                close((*it)->up.from);
                close((*it)->down.from);
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
    }
    // On stop, every client still open has both sockets closed.
    for (const auto& client : clients) {
        close(client->up.from);
        close(client->down.from);
    }
}

}  // namespace window_test
