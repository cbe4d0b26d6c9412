#include "screenshot.h"

#include <sys/wait.h>

#include <sstream>

#include "harness_common.h"
#include "piped_process.h"

namespace window_test {

std::vector<std::uint32_t> screenshot(const SwaySession& session, int x, int y, int width,
                                      int height) {
    std::ostringstream region;
    region << x << ',' << y << ' ' << width << 'x' << height;
    // One pixel of the image per unit of the layout, whatever the output's scale.
    PipedProcess grim({"grim", "-t", "ppm", "-s", "1", "-g", region.str(), "-"},
                      session_environment(session.client_settings()));
    int status = 0;
    const std::string image = grim.read_to_end(&status);
    // A binary PPM: "P6", width, height and the largest value 255, then three bytes a pixel.
    std::istringstream header(image);
    std::string magic;
    int got_width = 0;
    int got_height = 0;
    int largest = 0;
    header >> magic >> got_width >> got_height >> largest;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;  // one blank after 255
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || magic != "P6" || got_width != width ||
        got_height != height || largest != 255 || image.size() < start + 3 * pixels) {
        harness_failure("grim gave no screenshot of " + region.str());
    }
    std::vector<std::uint32_t> out(pixels);
    const auto* rgb = reinterpret_cast<const unsigned char*>(image.data() + start);
    for (std::size_t i = 0; i < pixels; ++i, rgb += 3) {
        out[i] = static_cast<std::uint32_t>(rgb[0]) << 16 |
                 static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
    }
    return out;
}

}  // namespace window_test
