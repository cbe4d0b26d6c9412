// Writes the canvas the web page must show for each of the 24 frames, as the web tests compare
// it: 24 pictures of 512 x 384 RGB pixels, one after the other, in one raw file. Each is the
// picture area's sunken border with the frame decoded by the system's TurboJPEG (default flags)
// drawn unscaled at (2, 2) and clipped to the 508 x 382 pixels the border leaves.
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kCanvasWidth = 512;
constexpr int kCanvasHeight = 384;
constexpr int kFrameCount = 24;
constexpr int kBorder = 2;

struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kDarkShadow{64, 64, 64};
constexpr Rgb kHighlight{255, 255, 255};
constexpr Rgb kLight{212, 208, 200};

using Canvas = std::vector<unsigned char>;

void fill(Canvas& canvas, int left, int top, int width, int height, Rgb colour) {
    for (int y = top; y < top + height && y < kCanvasHeight; ++y) {
        for (int x = left; x < left + width && x < kCanvasWidth; ++x) {
            const auto at = static_cast<std::size_t>((y * kCanvasWidth + x) * 3);
            canvas[at] = colour.r;
            canvas[at + 1] = colour.g;
            canvas[at + 2] = colour.b;
        }
    }
}

// The border in the order the desktop window paints it: later edges cover earlier ones at the
// corners. The bottom edge lies below the canvas.
void paint_border(Canvas& canvas) {
    fill(canvas, 0, 0, kCanvasWidth, 1, kShadow);
    fill(canvas, 0, 0, 1, kCanvasHeight, kShadow);
    fill(canvas, 1, 1, kCanvasWidth - 2, 1, kDarkShadow);
    fill(canvas, 1, 1, 1, kCanvasHeight - 1, kDarkShadow);
    fill(canvas, kCanvasWidth - 1, 0, 1, kCanvasHeight, kHighlight);
    fill(canvas, kCanvasWidth - 2, 1, 1, kCanvasHeight - 1, kLight);
}

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// The frame's 512 x 384 RGB pixels.
std::vector<unsigned char> decode(void* handle, const std::string& path) {
    const std::vector<unsigned char> jpeg = read_file(path);
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsampling, &colorspace) != 0) {
        throw std::runtime_error(path + ": " + tjGetErrorStr2(handle));
    }
    if (width != kCanvasWidth || height != kCanvasHeight) {
        throw std::runtime_error(path + " is not 512 x 384 pixels");
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3));
    if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(),
                      width, width * 3, height, TJPF_RGB, 0) != 0) {
        throw std::runtime_error(path + ": " + tjGetErrorStr2(handle));
    }
    return pixels;
}

Canvas canvas_for(const std::vector<unsigned char>& frame) {
    Canvas canvas(static_cast<std::size_t>(kCanvasWidth * kCanvasHeight * 3));
    paint_border(canvas);
    const auto row_bytes = static_cast<std::ptrdiff_t>((kCanvasWidth - 2 * kBorder) * 3);
    for (int y = 0; y < kCanvasHeight - kBorder; ++y) {
        const auto from = frame.begin() + static_cast<std::ptrdiff_t>(y * kCanvasWidth * 3);
        const auto to = canvas.begin() +
                        static_cast<std::ptrdiff_t>(((y + kBorder) * kCanvasWidth + kBorder) * 3);
        std::copy(from, from + row_bytes, to);
    }
    return canvas;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: web-reference-frames OUTPUT [FRAMES_FOLDER]\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string folder = argc == 3 ? argv[2] : FRAMES_DIR;
    try {
        const std::unique_ptr<void, TjDeleter> handle{tjInitDecompress()};
        if (!handle) {
            throw std::runtime_error(tjGetErrorStr2(nullptr));
        }
        std::ofstream out(output, std::ios::binary);
        for (int index = 0; index < kFrameCount; ++index) {
            std::array<char, 16> name{};
            std::snprintf(name.data(), name.size(), "frame%02d.jpg", index);
            const Canvas canvas = canvas_for(decode(handle.get(), folder + "/" + name.data()));
            out.write(reinterpret_cast<const char*>(canvas.data()),
                      static_cast<std::streamsize>(canvas.size()));
        }
        out.close();
        if (!out) {
            throw std::runtime_error("cannot write " + output);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "web-reference-frames: %s\n", failure.what());
        return 1;
    }
    return 0;
}
