#include "app/process_setup.h"

#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/failure.h"

namespace app {

void prepare_process() {
    // A closed descriptor 0, 1 or 2 would go to the next file opened, the X connection among
    // them, and a warning written to standard error would then corrupt the connection. Each
    // open takes the lowest free descriptor, so going upwards fills each gap in its turn.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF &&
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) {
            throw common::Failure("cannot open /dev/null in place of closed descriptor " +
                                  std::to_string(fd) + ": " + std::strerror(errno));
        }
    }
    // A write to an X server that has gone away would end the program by SIGPIPE, with no word
    // said; ignored, the write fails and the program says it lost the connection.
    std::signal(SIGPIPE, SIG_IGN);
    // No key the program acts on is composed, and reading the locale's compose table when the
    // input method opens takes longer than decoding all the frames: an empty table instead, in
    // memory. Xlib would take /dev/null too, but xkbcommon cannot map it and says so.
    const int compose_table = memfd_create("engine-cycle-compose", 0);
    if (compose_table >= 0 && write(compose_table, "\n", 1) == 1) {
        setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(compose_table)).c_str(), 1);
    }
    // Where no session bus is named, a library that asks for it makes libdbus fork dbus-launch
    // to find or start one; the program needs nothing from the bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace app

#else

namespace app {

void prepare_process() {}

}  // namespace app

#endif
