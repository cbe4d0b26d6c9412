// Starts a program on a headless sway session that bench/compare-wayland started, and watches
// its window from outside, the way a user sees it: how long until the window shows a picture,
// how much CPU the program and the compositor's processes use together during steady playback,
// the program's peak resident memory, and how often the picture changes. The window is found
// through sway's IPC (by the program's pid) and read with grim, one screenshot at a time.
// Prints one line of key=value figures on stdout.
//
// The CPU is counted while nothing takes screenshots: each one costs the compositor a copy of
// the output. The picture changes are counted after that, over screenshots taken back to back.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    double idle_s = 3.0;
    double settle_s = 3.0;
    double measure_s = 10.0;
    double pace_s = 10.0;
    double timeout_s = 30.0;
    const char* log_path = "/dev/null";
    const char* periods_path = nullptr;
    pid_t compositor = 0;
    pid_t x_server = 0;  // the compositor's X server, counted with it
    std::vector<std::string> command;
};

[[noreturn]] void usage() {
    std::fprintf(
        stderr,
        "usage: wayland-probe --compositor PID [--x-server PID] [--idle S] [--settle S]\n"
        "                     [--measure S] [--pace S] [--timeout S] [--log FILE]\n"
        "                     [--periods FILE] -- COMMAND [ARGS...]\n"
        "SWAYSOCK names the session's IPC socket; grim finds it through WAYLAND_DISPLAY\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            usage();
        }
        const char* v = argv[++i];
        if (a == "--idle") {
            o.idle_s = std::atof(v);
        } else if (a == "--settle") {
            o.settle_s = std::atof(v);
        } else if (a == "--measure") {
            o.measure_s = std::atof(v);
        } else if (a == "--pace") {
            o.pace_s = std::atof(v);
        } else if (a == "--timeout") {
            o.timeout_s = std::atof(v);
        } else if (a == "--compositor") {
            o.compositor = static_cast<pid_t>(std::atol(v));
        } else if (a == "--x-server") {
            o.x_server = static_cast<pid_t>(std::atol(v));
        } else if (a == "--log") {
            o.log_path = v;
        } else if (a == "--periods") {
            o.periods_path = v;
        } else {
            usage();
        }
    }
    for (; i < argc; ++i) {
        o.command.push_back(argv[i]);
    }
    if (o.command.empty() || o.compositor <= 0 || std::getenv("SWAYSOCK") == nullptr) {
        usage();
    }
    return o;
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// --- sway's IPC and the little JSON it answers in ----------------------------------------------

// A JSON value, as much of it as the tree of windows needs.
struct Json {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;  // an array's, or an object's values in the order of `keys`
    std::vector<std::string> keys;

    const Json& operator[](const std::string& key) const {
        static const Json missing;
        if (kind == Kind::object) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (keys[i] == key) {
                    return items[i];
                }
            }
        }
        return missing;
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    Json document() {
        Json value = read();
        skip_blanks();
        if (at_ != text_.size()) {
            fail();
        }
        return value;
    }

private:
    [[noreturn]] void fail() const {
        throw std::runtime_error("sway answered JSON that cannot be read, at byte " +
                                 std::to_string(at_));
    }
    void skip_blanks() {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr) {
            ++at_;
        }
    }
    bool take(char c) {
        skip_blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool take_word(const char* word) {
        const std::size_t n = std::strlen(word);
        if (text_.compare(at_, n, word) == 0) {
            at_ += n;
            return true;
        }
        return false;
    }
    std::string read_string() {
        if (!take('"')) {
            fail();
        }
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            // The probe reads no text from the tree: an escaped character is kept as it is, so
            // that an escaped quote does not end the string.
            if (c == '\\' && at_ < text_.size()) {
                c = text_[at_++];
            }
            out.push_back(c);
        }
        if (!take('"')) {
            fail();
        }
        return out;
    }
    Json read() {
        skip_blanks();
        if (at_ >= text_.size()) {
            fail();
        }
        Json value;
        const char c = text_[at_];
        if (c == '{') {
            value.kind = Json::Kind::object;
            ++at_;
            if (take('}')) {
                return value;
            }
            do {
                std::string key = read_string();
                if (!take(':')) {
                    fail();
                }
                value.keys.push_back(std::move(key));
                value.items.push_back(read());
            } while (take(','));
            if (!take('}')) {
                fail();
            }
        } else if (c == '[') {
            value.kind = Json::Kind::array;
            ++at_;
            if (take(']')) {
                return value;
            }
            do {
                value.items.push_back(read());
            } while (take(','));
            if (!take(']')) {
                fail();
            }
        } else if (c == '"') {
            value.kind = Json::Kind::string;
            value.text = read_string();
        } else if (take_word("true") || take_word("false")) {
            value.kind = Json::Kind::boolean;
            value.boolean = c == 't';
        } else if (take_word("null")) {
            value.kind = Json::Kind::null;
        } else {
            char* end = nullptr;
            value.kind = Json::Kind::number;
            value.number = std::strtod(text_.c_str() + at_, &end);
            if (end == text_.c_str() + at_) {
                fail();
            }
            at_ = static_cast<std::size_t>(end - text_.c_str());
        }
        return value;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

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

// sway's tree of outputs, workspaces and windows (IPC message GET_TREE).
Json sway_tree() {
    constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
    constexpr std::uint32_t kGetTree = 4;
    const char* path = std::getenv("SWAYSOCK");
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        throw std::runtime_error(std::string("cannot reach sway at ") + path);
    }
    std::string message(kMagic, sizeof kMagic);
    const std::uint32_t header[2] = {0, kGetTree};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    char reply_header[sizeof kMagic + sizeof header];
    std::string reply;
    bool answered = send_all(fd, message) && receive_all(fd, reply_header, sizeof reply_header);
    if (answered) {
        std::uint32_t length = 0;
        std::memcpy(&length, reply_header + sizeof kMagic, sizeof length);
        reply.resize(length);
        answered = receive_all(fd, reply.data(), reply.size());
    }
    close(fd);
    if (!answered) {
        throw std::runtime_error("sway did not answer on its IPC socket");
    }
    return JsonReader(reply).document();
}

// Where a window's content (its client area, without sway's title and border) is on the output.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

const Json* node_of(const Json& node, pid_t pid) {
    if (node["pid"].kind == Json::Kind::number && node["pid"].number == pid) {
        return &node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const Json& child : node[children].items) {
            if (const Json* found = node_of(child, pid)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The content area of the visible window of `pid`, if sway shows one now.
std::optional<Area> window_area(pid_t pid) {
    const Json tree = sway_tree();
    const Json* node = node_of(tree, pid);
    if (node == nullptr || !(*node)["visible"].boolean) {
        return std::nullopt;
    }
    const Json& rect = (*node)["rect"];
    const Json& content = (*node)["window_rect"];
    const auto whole = [](const Json& v) { return static_cast<int>(v.number); };
    Area area{whole(rect["x"]) + whole(content["x"]), whole(rect["y"]) + whole(content["y"]),
              whole(content["width"]), whole(content["height"])};
    if (area.width <= 0 || area.height <= 0) {
        return std::nullopt;
    }
    return area;
}

// --- screenshots --------------------------------------------------------------------------------

// The pixels of `area` as the compositor shows them now, three bytes (RGB) a pixel, row by row;
// empty when grim could not take them (the window went away, say).
std::vector<unsigned char> screenshot(const Area& area) {
    std::ostringstream region;
    region << area.x << ',' << area.y << ' ' << area.width << 'x' << area.height;
    const std::string geometry = region.str();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    }
    const pid_t grim = fork();
    if (grim == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execlp("grim", "grim", "-t", "ppm", "-g", geometry.c_str(), "-",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string image;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n > 0) {
            image.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(grim, &status, 0);
    // A binary PPM: "P6", width, height and the largest value 255, one blank, then the pixels.
    std::istringstream header(image);
    std::string magic;
    int width = 0;
    int height = 0;
    int largest = 0;
    header >> magic >> width >> height >> largest;
    const auto bytes = static_cast<std::size_t>(area.width * area.height) * 3;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || magic != "P6" || width != area.width ||
        height != area.height || largest != 255 || !header) {
        return {};
    }
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    if (image.size() < start + bytes) {
        return {};
    }
    return {image.begin() + static_cast<std::ptrdiff_t>(start),
            image.begin() + static_cast<std::ptrdiff_t>(start + bytes)};
}

// A picture rather than an empty or one-colour window: at least 32 colours on a 64 x 48 grid
// of samples, as the X11 probe decides.
bool shows_picture(const std::vector<unsigned char>& rgb, const Area& area) {
    std::vector<std::uint32_t> samples;
    for (int gy = 0; gy < 48; ++gy) {
        for (int gx = 0; gx < 64; ++gx) {
            const int x = gx * area.width / 64;
            const int y = gy * area.height / 48;
            const auto at = static_cast<std::size_t>(y * area.width + x) * 3;
            samples.push_back(std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 |
                              rgb[at + 2]);
        }
    }
    std::sort(samples.begin(), samples.end());
    return std::unique(samples.begin(), samples.end()) - samples.begin() >= 32;
}

std::uint64_t hash(const std::vector<unsigned char>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (const unsigned char b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// --- the processes ------------------------------------------------------------------------------

// Run time of every live thread of `pid`, in seconds, to the nanosecond.
double thread_run_seconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> dir{opendir(tasks.c_str()), closedir};
    if (!dir) {
        throw std::runtime_error("cannot list " + tasks);
    }
    unsigned long long total_ns = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long run_ns = 0;
        if (schedstat >> run_ns) {
            total_ns += run_ns;
        }
    }
    return static_cast<double>(total_ns) * 1e-9;
}

double x_server_run_seconds(const Options& o) {
    return o.x_server > 0 ? thread_run_seconds(o.x_server) : 0.0;
}

long peak_resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    throw std::runtime_error("no VmHWM in /proc/" + std::to_string(pid) + "/status");
}

// The program under watch runs in its own process group, out of reach of a terminal's
// interrupt; when the probe is stopped, it takes the program with it.
volatile sig_atomic_t watched_group = 0;

void end_watched_and_exit(int signal_number) {
    if (watched_group > 0) {
        kill(-watched_group, SIGKILL);
    }
    _exit(128 + signal_number);
}

pid_t launch(const Options& o) {
    std::vector<char*> argv;
    for (const std::string& word : o.command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const int log = open(o.log_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(log >= 0 ? log : null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    if (log >= 0) {
        close(log);
    }
    if (pid < 0) {
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    }
    setpgid(pid, pid);  // also here, so that the group exists before the first signal
    return pid;
}

bool has_exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// SIGTERM to the program's group, SIGKILL after 2 s, and the program reaped.
void terminate(pid_t pid) {
    kill(-pid, SIGTERM);
    const auto give_up = Clock::now() + std::chrono::seconds(2);
    while (!has_exited(pid)) {
        if (Clock::now() > give_up) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int run(const Options& o) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal_number, end_watched_and_exit);
    }
    // What the compositor spends with no window at all: the headless output still ticks at its
    // refresh rate, which a compositor driving a screen would not do without a change to show.
    const double idle_before = thread_run_seconds(o.compositor) + x_server_run_seconds(o);
    const Clock::time_point idle_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.idle_s));
    const double idle_after = thread_run_seconds(o.compositor) + x_server_run_seconds(o);
    const double idle_percent = 100.0 * (idle_after - idle_before) /
                                std::chrono::duration<double>(Clock::now() - idle_start).count();

    const Clock::time_point launched = Clock::now();
    const pid_t pid = launch(o);
    watched_group = pid;
    bool exited = false;
    auto fail = [&](const std::string& what) {
        if (!exited) {
            terminate(pid);
        }
        throw std::runtime_error(o.command.front() + " " + what);
    };

    // Until the first picture: the window looked for and its area read, a millisecond apart.
    std::optional<Area> area;
    Clock::time_point first_picture{};
    const auto give_up = launched + std::chrono::duration<double>(o.timeout_s);
    for (;;) {
        // Asked again each time: a window may move once it is placed.
        area = window_area(pid);
        if (area) {
            const std::vector<unsigned char> image = screenshot(*area);
            if (!image.empty() && shows_picture(image, *area)) {
                first_picture = Clock::now();
                break;
            }
        }
        if ((exited = has_exited(pid))) {
            fail("ended before showing a picture");
        }
        if (Clock::now() > give_up) {
            fail("showed no picture in time");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The CPU over steady playback, with nothing else asking the compositor for anything.
    std::this_thread::sleep_for(std::chrono::duration<double>(o.settle_s));
    const double own_before = thread_run_seconds(pid);
    const double compositor_before = thread_run_seconds(o.compositor);
    const double x_server_before = x_server_run_seconds(o);
    const Clock::time_point measure_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.measure_s));
    const double own_after = thread_run_seconds(pid);
    const double compositor_after = thread_run_seconds(o.compositor);
    const double x_server_after = x_server_run_seconds(o);
    const double measured_s = std::chrono::duration<double>(Clock::now() - measure_start).count();

    // The picture changes, over screenshots taken back to back.
    area = window_area(pid);
    if (!area) {
        fail("has no window after the first picture");
    }
    std::vector<Clock::time_point> changes;
    std::vector<double> shot_ms;
    std::uint64_t last_hash = 0;
    bool have_last = false;
    const auto pace_end = Clock::now() + std::chrono::duration<double>(o.pace_s);
    while (Clock::now() < pace_end) {
        const Clock::time_point asked = Clock::now();
        const std::vector<unsigned char> image = screenshot(*area);
        const Clock::time_point taken = Clock::now();
        if (image.empty()) {
            fail("window could not be read during playback");
        }
        shot_ms.push_back(ms_between(asked, taken));
        const std::uint64_t h = hash(image);
        if (have_last && h != last_hash) {
            changes.push_back(taken);
        }
        last_hash = h;
        have_last = true;
    }
    if ((exited = has_exited(pid))) {
        fail("ended during playback");
    }
    const long peak_kb = peak_resident_kb(pid);
    terminate(pid);
    watched_group = 0;

    std::vector<double> periods;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        periods.push_back(ms_between(changes[i - 1], changes[i]));
    }
    if (o.periods_path != nullptr) {
        std::ofstream listed(o.periods_path);
        for (const double period : periods) {
            listed << period << '\n';
        }
    }
    std::sort(periods.begin(), periods.end());
    std::sort(shot_ms.begin(), shot_ms.end());
    // The rate between the first and the last change does not depend on where the window
    // of measurement happens to cut the cycle.
    const double rate = changes.size() >= 2 ? static_cast<double>(changes.size() - 1) * 1000.0 /
                                                  ms_between(changes.front(), changes.back())
                                            : 0.0;
    const double own_percent = 100.0 * (own_after - own_before) / measured_s;
    const double sway_percent = 100.0 * (compositor_after - compositor_before) / measured_s;
    const double x_server_percent = 100.0 * (x_server_after - x_server_before) / measured_s;
    const double compositor_percent = sway_percent + x_server_percent;
    std::printf(
        "first_picture_ms=%.2f cpu_ns_percent=%.4f sway_cpu_percent=%.4f "
        "x_server_cpu_percent=%.4f compositor_cpu_percent=%.4f "
        "total_cpu_percent=%.4f compositor_idle_percent=%.4f above_idle_cpu_percent=%.4f "
        "peak_rss_kb=%ld changes=%zu changes_per_s=%.3f "
        "period_median_ms=%.2f period_min_ms=%.2f period_max_ms=%.2f shot_median_ms=%.2f "
        "shots=%zu window=%dx%d\n",
        ms_between(launched, first_picture), own_percent, sway_percent, x_server_percent,
        compositor_percent, own_percent + compositor_percent, idle_percent,
        own_percent + compositor_percent - idle_percent, peak_kb, changes.size(), rate,
        periods.empty() ? 0.0 : periods[periods.size() / 2],
        periods.empty() ? 0.0 : periods.front(), periods.empty() ? 0.0 : periods.back(),
        shot_ms.empty() ? 0.0 : shot_ms[shot_ms.size() / 2], shot_ms.size(), area->width,
        area->height);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "wayland-probe: %s\n", failure.what());
        return 1;
    }
}
