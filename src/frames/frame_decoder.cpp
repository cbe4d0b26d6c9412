#include "frames/frame_decoder.h"

#include <turbojpeg.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "common/failure.h"

namespace frames {

namespace {

struct TjDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

[[noreturn]] void fail(int index, const std::string& reason) {
    throw common::Failure("frame " + std::to_string(index) + " does not decode: " + reason);
}

// 0x00RRGGBB words in memory are B, G, R, X bytes on little-endian machines and X, R, G, B on
// big-endian ones.
int native_xrgb_format() {
    const std::uint32_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 1 ? TJPF_BGRX : TJPF_XRGB;
}

}  // namespace

DecodedFrame decode_frame(int index, std::span<const unsigned char> jpeg, DecodedFrame reuse) {
    TjHandle handle{tjInitDecompress()};
    if (!handle) {
        fail(index, tjGetErrorStr2(nullptr));
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (jpeg.empty() || jpeg.size() > static_cast<std::size_t>(UINT32_MAX)) {
        fail(index, "no picture data");
    }
    const auto size = static_cast<unsigned long>(jpeg.size());
    if (tjDecompressHeader3(handle.get(), jpeg.data(), size, &width, &height, &subsampling,
                            &colorspace) != 0) {
        fail(index, tjGetErrorStr2(handle.get()));
    }
    if (width != kFrameWidth || height != kFrameHeight) {
        fail(index, "it is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, not 512 x 384");
    }
    DecodedFrame frame = std::move(reuse);
    frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Damaged data is an error, not a warning: a partly grey frame must not pass as decoded.
    if (tjDecompress2(handle.get(), jpeg.data(), size,
                      reinterpret_cast<unsigned char*>(frame.pixels.data()), width, width * 4,
                      height, native_xrgb_format(), TJFLAG_STOPONWARNING) != 0) {
        fail(index, tjGetErrorStr2(handle.get()));
    }
    return frame;
}

}  // namespace frames
