/*
 * Captures a rectangle of the compositor's output by running grim with its image on standard
 * output. It checks the PPM header against the size asked for and turns the RGB bytes into packed
 * pixels. try_screenshot reports any mismatch as nothing. screenshot adds the session's client
 * environment and turns nothing into a harness failure.
 */
#include "screenshot.h"

#include <sys/wait.h>

#include <sstream>
#include <utility>

#include "harness_common.h"
#include "piped_process.h"

namespace window_test {

namespace {

// grim's region form: (10, 20, 300, 200) gives "10,20 300x200".
std::string region_text(int x, int y, int width, int height) {
    std::ostringstream region;
    region << x << ',' << y << ' ' << width << 'x' << height;
    return region.str();
}

}  // namespace

std::vector<std::uint32_t> screenshot(const SwaySession& session, int x, int y, int width,
                                      int height) {
    std::optional<std::vector<std::uint32_t>> pixels =
        try_screenshot(session_environment(session.client_settings()), x, y, width, height);
    if (!pixels) {
        harness_failure("grim gave no screenshot of " + region_text(x, y, width, height));
    }
    return std::move(*pixels);
}

std::optional<std::vector<std::uint32_t>> try_screenshot(
    const std::vector<std::string>& environment, int x, int y, int width, int height) {
    // One pixel of the image per unit of the layout, whatever the output's scale.
    PipedProcess grim({"grim", "-t", "ppm", "-s", "1", "-g", region_text(x, y, width, height), "-"},
                      environment);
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
    // A failed or killed grim, a header that does not match the requested size, or fewer bytes
    // than the pixels need all give nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || magic != "P6" || got_width != width ||
        got_height != height || largest != 255 || image.size() < start + 3 * pixels) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> out(pixels);
    const auto* rgb = reinterpret_cast<const unsigned char*>(image.data() + start);
    for (std::size_t i = 0; i < pixels; ++i, rgb += 3) {
        // Each pixel packs its red, green and blue bytes into 0x00RRGGBB, so bytes 0x12 0x34 0x56
        // become 0x00123456.
        out[i] = static_cast<std::uint32_t>(rgb[0]) << 16 |
                 static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
    }
    return out;
}

}  // namespace window_test
