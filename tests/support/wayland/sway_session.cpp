/*
 * Runs sway on a headless backend inside a fresh temporary folder that serves as its runtime
 * directory and home, with a generated config and a transparent cursor theme, and waits until its
 * Wayland socket exists and its IPC socket answers. Later requests go through sway_request, which
 * sends one i3-ipc message per connection and returns the raw reply. answer parses that reply, and
 * command, view_of, wait_for_view and seat_has_keyboard read the parsed JSON. client_settings_
 * holds what a client needs to reach this session. The destructor signals sway's whole process
 * group and removes the folder.
 */
#include "sway_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "harness_common.h"

namespace window_test {

namespace fs = std::filesystem;

namespace {

// The prefix of every IPC message and reply header; a 32-bit length and a 32-bit type follow it.
constexpr char kIpcMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr unsigned kSeatKeyboard = 2;  // wl_seat's keyboard capability

// Names the theme's folder, the seat's config line and the clients' XCURSOR_THEME alike.
constexpr const char* kCursorTheme = "transparent";

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        harness_failure("cannot write " + path.string());
    }
}

// A cursor theme whose pointer images are one transparent pixel: the compositor draws the
// pointer into what it shows, and so into every screenshot, over the picture the tests read.
void write_transparent_cursor_theme(const fs::path& icons) {
    std::string file;
    // Appends a 32-bit value low byte first: put(16) adds 10 00 00 00.
    auto put = [&](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            file.push_back(static_cast<char>((value >> shift) & 0xFFu));
        }
    };
    constexpr std::uint32_t kImageChunk = 0xFFFD0002;
    constexpr std::uint32_t kNominalSize = 24;
    file += "Xcur";
    put(16);           // file header length
    put(0x10000);      // version
    put(1);            // one table entry
    put(kImageChunk);  // the entry: an image of the nominal size, right after the table
    put(kNominalSize);
    put(28);
    put(36);  // image header length
    put(kImageChunk);
    put(kNominalSize);
    put(1);  // image version
    put(1);  // width
    put(1);  // height
    put(0);  // hot spot x
    put(0);  // hot spot y
    put(0);  // delay
    put(0);  // the pixel: transparent
    // The theme lives under the session's icons folder, which XCURSOR_PATH points sway and the
    // clients at.
    const fs::path cursors = icons / kCursorTheme / "cursors";
    fs::create_directories(cursors);
    // sway's own pointer and the program's arrow, by either name it asks for.
    for (const char* name : {"left_ptr", "default"}) {
        write_file(cursors / name, file);
    }
}

// MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. The loop resends whatever
// part a send left.
bool send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// False when the peer closes (recv gives 0) or recv fails, which includes the receive timeout set
// in sway_request.
bool receive_all(int fd, char* bytes, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = recv(fd, bytes + got, size - got, 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Truncates toward zero, and a missing member reads as 0.
int as_int(const Json& value) {
    return static_cast<int>(value.number());
}

}  // namespace

SwaySession::SwaySession(Options options) {
    // mkdtemp replaces the X's in place, so the buffer must be writable.
    char dir[] = "/tmp/engine-cycle-sway-XXXXXX";  // mode 0700, as a runtime folder must be
    if (mkdtemp(dir) == nullptr) {
        harness_failure("mkdtemp: " + std::string(std::strerror(errno)));
    }
    dir_ = dir;
    log_path_ = dir_ + "/sway.log";
    const fs::path icons = fs::path(dir_) / "icons";
    write_transparent_cursor_theme(icons);
    std::ostringstream config;
    config << "# The window tests' session: one output, nothing on it but the windows.\n"
           // A quick refresh, so that a screenshot waits little for the output's next frame.
           << "output HEADLESS-1 mode " << kWidth << "x" << kHeight << "@120Hz\n"
           << "seat seat0 xcursor_theme " << kCursorTheme << " 24\n"
           << "focus_follows_mouse no\n"
           // Every window at its own size, as on a desktop that does not tile.
           << "for_window [all] floating enable\n"
           << "xwayland " << (options.xwayland ? "force" : "disable") << "\n";
    const std::string config_path = dir_ + "/sway.config";
    write_file(config_path, config.str());

    // sway's standard error goes to this file, and log_tail shows its end in failure messages.
    const int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<std::string> args = {"sway", "--config", config_path};
    if (geteuid() == 0) {
        // An ordinary user inside, mapped to root outside: the sockets sway makes are root's.
        args.insert(args.begin(),
                    {"unshare", "--user", "--map-user=1000", "--map-group=1000", "--"});
    }
    ChildOptions child;
    child.stderr_fd = log;
    child.own_process_group = true;  // with the XWayland server it starts
    child.death_signal = SIGTERM;
    child.extra_env = {
        "XDG_RUNTIME_DIR=" + dir_,   "WLR_BACKENDS=headless",          "WLR_RENDERER=pixman",
        "WLR_LIBINPUT_NO_DEVICES=1", "XCURSOR_PATH=" + icons.string(), "HOME=" + dir_};
    pid_ = start_child(args, child);
    close(log);

    // One deadline serves both this wait and the wait for the XWayland display below.
    const auto deadline = Clock::now() + patience(20s);
    std::string wayland_display;
    for (;;) {
        int status = 0;
        // If sway exits early, the failure is reported at once with its log instead of after the
        // deadline.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            harness_failure("sway ended before it was ready (is it installed?): " + log_tail());
        }
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // The socket is named wayland-N; names with a dot, such as the lock file beside it,
            // are skipped.
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) {
                wayland_display = name;
            } else if (name.rfind("sway-ipc.", 0) == 0) {
                ipc_path_ = entry.path().string();
            }
        }
        // Seeing the socket files is not enough: a non-empty GetVersion reply shows that the IPC
        // server is accepting.
        if (!wayland_display.empty() && !ipc_path_.empty() &&
            !sway_request(ipc_path_, SwayMessage::GetVersion).empty()) {
            break;
        }
        if (Clock::now() > deadline) {
            harness_failure("sway did not start within 20 s: " + log_tail());
        }
        std::this_thread::sleep_for(10ms);
    }
    // What clients need to reach this session; session_environment adds these after dropping every
    // inherited window-system variable.
    client_settings_ = {"XDG_RUNTIME_DIR=" + dir_, "WAYLAND_DISPLAY=" + wayland_display,
                        "XCURSOR_PATH=" + icons.string(),
                        std::string("XCURSOR_THEME=") + kCursorTheme};

    if (options.xwayland) {
        // sway sets DISPLAY for what it starts: a command of its own writes it down.
        const std::string file = dir_ + "/x-display";
        // Writing to a .new file and renaming it makes the file appear whole, so the check below
        // never reads a partly written name. An empty result means every command succeeded.
        const std::string failure = command("exec printf %s \"$DISPLAY\" > " + file +
                                            ".new && mv " + file + ".new " + file);
        if (!failure.empty()) {
            harness_failure("sway cannot run a command: " + failure);
        }
        while (!fs::exists(file)) {
            if (Clock::now() > deadline) {
                harness_failure("sway named no XWayland display within 20 s: " + log_tail());
            }
            std::this_thread::sleep_for(10ms);
        }
        std::ifstream in(file);
        std::getline(in, x_display_);
        // An empty name means $DISPLAY was unset in sway's command, so no X server came up.
        if (x_display_.empty()) {
            harness_failure("sway started no XWayland server: " + log_tail());
        }
    }
}

SwaySession::~SwaySession() {
    if (pid_ > 0) {
        // A stopped compositor would not hear the request to end until let go on.
        kill(pid_, SIGCONT);
        // The negative pid signals the whole process group, which holds sway and everything it
        // started because sway was given its own group.
        kill(-pid_, SIGTERM);
        stop_child(pid_);
        kill(-pid_, SIGKILL);  // whatever it started and left behind
    }
    std::error_code ignored;
    // The error_code form keeps a failure to remove the folder from throwing in a destructor.
    fs::remove_all(dir_, ignored);
}

std::string SwaySession::log_tail() const {
    std::ifstream in(log_path_);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // At most the last 2000 characters of the log, to end a failure message.
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

std::string sway_request(const std::string& socket_path, SwayMessage type,
                         const std::string& payload) {
    // Each request uses a connection of its own. An empty reply stands for any failure to connect,
    // send or receive in full.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path longer than sun_path is cut short, and the last byte keeps the zero from the zeroed
    // address.
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return "";
    }
    // Receives give up after 5 s, so a stopped sway fails the request instead of hanging the
    // tests.
    const timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // Magic, payload length and type in native byte order, then the payload; a 4-byte payload
    // makes a message of 6 + 4 + 4 + 4 = 18 bytes.
    std::string message(kIpcMagic, sizeof kIpcMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    const auto type32 = static_cast<std::uint32_t>(type);
    message.append(reinterpret_cast<const char*>(&type32), sizeof type32);
    message += payload;
    // The reply header has the same layout: 14 bytes, with the reply's length at offset 6.
    char header[sizeof kIpcMagic + 8];
    std::string reply;
    if (send_all(fd, message) && receive_all(fd, header, sizeof header)) {
        std::uint32_t reply_length = 0;
        std::memcpy(&reply_length, header + sizeof kIpcMagic, sizeof reply_length);
        reply.resize(reply_length);
        if (!receive_all(fd, reply.data(), reply.size())) {
            reply.clear();
        }
    }
    close(fd);
    return reply;
}

// An empty reply, which includes a zero-length answer, fails the harness; otherwise Json::parse
// throws on text it cannot parse.
Json SwaySession::answer(SwayMessage type, const std::string& payload) {
    const std::string reply = sway_request(ipc_path_, type, payload);
    if (reply.empty()) {
        harness_failure("sway did not answer on its IPC socket: " + log_tail());
    }
    return Json::parse(reply);
}

// A RunCommand reply is an array with one object per command. Each failed command adds its error
// and "; ", so two failures give "a; b; ", and an empty string means all succeeded.
std::string SwaySession::command(const std::string& commands) {
    const Json results = answer(SwayMessage::RunCommand, commands);
    std::string failures;
    for (const Json& result : results.items()) {
        if (!result["success"].boolean()) {
            failures += result["error"].string() + "; ";
        }
    }
    return failures;
}

std::optional<SwayView> SwaySession::view_of(pid_t pid) {
    return find_view(answer(SwayMessage::GetTree), pid);
}

// Searches depth first, through nodes and then floating_nodes, and returns the first node whose
// pid matches; nodes without a pid read as -1. The position adds the window's offset inside its
// container to the container's place, so rect x 100 and window_rect x 2 give x 102; the size is
// the window's own.
std::optional<SwayView> find_view(const Json& tree, pid_t pid) {
    std::function<const Json*(const Json&)> find = [&](const Json& node) -> const Json* {
        if (node["pid"].number(-1) == pid) {
            return &node;
        }
        for (const char* children : {"nodes", "floating_nodes"}) {
            for (const Json& child : node[children].items()) {
                if (const Json* found = find(child)) {
                    return found;
                }
            }
        }
        return nullptr;
    };
    const Json* node = find(tree);
    if (node == nullptr) {
        return std::nullopt;
    }
    const Json& rect = (*node)["rect"];
    const Json& content = (*node)["window_rect"];
    SwayView view;
    view.title = (*node)["name"].string();
    view.app_id = (*node)["app_id"].string();
    view.shell = (*node)["shell"].string();
    view.floating = (*node)["type"].string() == "floating_con";
    view.visible = (*node)["visible"].boolean();
    view.x = as_int(rect["x"]) + as_int(content["x"]);
    view.y = as_int(rect["y"]) + as_int(content["y"]);
    view.width = as_int(content["width"]);
    view.height = as_int(content["height"]);
    return view;
}

// A view counts once it is visible, has a width and has kept the same place and size for
// `settled`; any change restarts that count. With settled at 50 ms and a poll every 10 ms, about
// five unchanged polls are needed. The loop runs at least once and stops at the deadline, or when
// gone() reports true, and then gives nothing.
std::optional<SwayView> SwaySession::wait_for_view(pid_t pid, std::chrono::milliseconds timeout,
                                                   std::chrono::milliseconds settled,
                                                   const std::function<bool()>& gone) {
    const auto deadline = Clock::now() + timeout;
    std::optional<SwayView> last;
    auto since = Clock::now();
    do {
        const auto view = view_of(pid);
        const bool same = view && last && view->x == last->x && view->y == last->y &&
                          view->width == last->width && view->height == last->height;
        if (!same) {
            last = view;
            since = Clock::now();
        }
        if (view && view->visible && view->width > 0 && Clock::now() - since >= settled) {
            return view;
        }
        std::this_thread::sleep_for(10ms);
    } while (Clock::now() < deadline && !(gone && gone()));
    return std::nullopt;
}

bool SwaySession::seat_has_keyboard() {
    const Json all = answer(SwayMessage::GetSeats);
    for (const Json& seat : all.items()) {
        // capabilities is a bit mask; one seat with the keyboard bit set is enough.
        if ((static_cast<unsigned>(seat["capabilities"].number()) & kSeatKeyboard) != 0) {
            return true;
        }
    }
    return false;
}

// SIGSTOP goes to sway alone, not to its process group. resume undoes it, and the destructor also
// sends SIGCONT.
void SwaySession::suspend() {
    if (pid_ > 0) {
        kill(pid_, SIGSTOP);
    }
}

void SwaySession::resume() {
    if (pid_ > 0) {
        kill(pid_, SIGCONT);
    }
}

// One session for the whole test program, made with default options on the first call and ended at
// exit.
SwaySession& shared_sway() {
    static SwaySession session;
    return session;
}

}  // namespace window_test
