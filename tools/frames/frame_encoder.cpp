// frame-encoder: turns one binary PPM (P6) picture into the JPEG/JFIF frame format the player
// ships: JFIF 1.01, 96 x 96 dots per inch, no thumbnail, baseline, one interleaved scan, YCbCr
// 4:2:0.
//
// usage: frame-encoder QUALITY INPUT.ppm OUTPUT.jpg

#include <cerrno>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// Each pixel is three bytes R, G, B, so rgb holds width * height * 3 bytes; PpmReader::read always
// rescales samples to 8 bits, whatever maximum value the file declares.
struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;  // 8 bits per sample, rows top to bottom
};

// Parses a whole PPM file held in memory. pos_ is the read cursor shared by read, number and
// skip_space_and_comments; read sets it to 2, just past the "P6" magic.
class PpmReader {
public:
    explicit PpmReader(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    Picture read() {
        if (bytes_.size() < 2 || bytes_[0] != 'P' || bytes_[1] != '6') {
            throw std::runtime_error("not a binary PPM (P6) file");
        }
        pos_ = 2;
        Picture picture;
        picture.width = number("width");
        picture.height = number("height");
        const unsigned maxval = number("maximum sample value");
        if (picture.width == 0 || picture.height == 0)
            throw std::runtime_error("empty picture");
        if (maxval == 0 || maxval > 65535)
            throw std::runtime_error("maximum sample value out of range");
        // Exactly one whitespace byte separates the header from the samples.
        ++pos_;

        // samples counts channel values, not bytes. For 512 x 384 that is 589824; with a maximum
        // above 255 each value takes two bytes, so 1179648 bytes must follow the header. Any
        // trailing bytes are ignored.
        const std::size_t samples = std::size_t{picture.width} * picture.height * 3;
        const std::size_t bytes_per_sample = maxval > 255 ? 2 : 1;
        if (bytes_.size() < pos_ + samples * bytes_per_sample)
            throw std::runtime_error("truncated sample data");

        picture.rgb.resize(samples);
        for (std::size_t i = 0; i < samples; ++i) {
            unsigned value = bytes_[pos_ + i * bytes_per_sample];
            // Two-byte samples are read high byte first. In the rescale below, with maxval 65535
            // the value 32768 becomes (32768 * 255 + 32767) / 65535 = 128, and 65535 becomes 255.
            if (bytes_per_sample == 2)
                value = value << 8 | bytes_[pos_ + i * 2 + 1];
            // Rescale to 0..255 with rounding when the file uses another range.
            picture.rgb[i] = static_cast<unsigned char>((value * 255 + maxval / 2) / maxval);
        }
        return picture;
    }

private:
    // A comment runs from '#' to the end of its line, and the newline is then skipped as
    // whitespace. Only space, tab, LF and CR count as whitespace; any other byte stops the skip.
    void skip_space_and_comments() {
        while (pos_ < bytes_.size()) {
            const unsigned char c = bytes_[pos_];
            if (c == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n')
                    ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else {
                return;
            }
        }
    }

    // Reads decimal digits up to the first non-digit and does not check what follows them. It
    // throws as soon as the running value passes 1000000, so "1000001" fails on its last digit. A
    // token with no digits, such as "-5", throws "header has no ...".
    unsigned number(const char* what) {
        skip_space_and_comments();
        unsigned long value = 0;
        std::size_t digits = 0;
        while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
            value = value * 10 + static_cast<unsigned long>(bytes_[pos_] - '0');
            if (value > 1000000)
                throw std::runtime_error(std::string("header ") + what + " too large");
            ++pos_;
            ++digits;
        }
        if (digits == 0)
            throw std::runtime_error(std::string("header has no ") + what);
        return static_cast<unsigned>(value);
    }

    std::vector<unsigned char> bytes_;
    std::size_t pos_ = 0;
};

// The message comes from errno, for a file that cannot be opened or a read that fails partway.
std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::strerror(errno));
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error(std::strerror(errno));
    return bytes;
}

// jpeg_fatal receives only the libjpeg context, so main stores the output path here before encode
// runs.
std::string output_path_for_errors;

// libjpeg reports fatal errors here; the output file is written only after a complete encode,
// so leaving at this point never leaves a half-written frame behind.
[[noreturn]] void jpeg_fatal(j_common_ptr cinfo) {
    // Holds libjpeg's formatted message; JMSG_LENGTH_MAX is the library's bound on message length.
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::cerr << "frame-encoder: cannot encode " << output_path_for_errors << ": " << message
              << '\n';
    std::exit(EXIT_FAILURE);
}

// Compresses into a memory buffer that jpeg_mem_dest allocates and grows. The result is copied
// into a vector and the buffer freed. Any libjpeg error leaves through jpeg_fatal and never
// returns here.
std::vector<unsigned char> encode(const Picture& picture, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jerr.error_exit = jpeg_fatal;
    jpeg_create_compress(&cinfo);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = picture.width;
    cinfo.image_height = picture.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults needs in_color_space already set. It and jpeg_set_colorspace reset the
    // component sampling factors, so the settings below must come after both calls.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    // The TRUE argument keeps quantization values within the 8-bit range that baseline JPEG
    // allows, even at low quality.
    jpeg_set_quality(&cinfo, quality, TRUE);

    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = 1;  // dots per inch
    cinfo.X_density = 96;
    cinfo.Y_density = 96;
    cinfo.write_Adobe_marker = FALSE;

    // Luma is sampled 2 x 2 and both chroma components 1 x 1, so each chroma sample covers a 2 x 2
    // block of pixels (4:2:0).
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = TRUE;  // Huffman tables fitted to each picture; still baseline
    cinfo.restart_interval = 0;
    cinfo.restart_in_rows = 0;
    cinfo.dct_method = JDCT_ISLOW;  // exact integer DCT, same bytes on every machine

    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = std::size_t{picture.width} * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline is the index of the row libjpeg expects next; rows are passed one at a
        // time, each stride bytes apart. libjpeg's row type is not const.
        JSAMPROW row = const_cast<JSAMPROW>(picture.rgb.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    std::vector<unsigned char> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

// std::stoi accepts leading whitespace and a sign and stops at the first non-digit. "80x" uses 2
// of its 3 characters and is rejected. Text that stoi cannot convert at all, or that overflows
// int, sets used to 0 and falls into the same error.
int parse_quality(const std::string& text) {
    std::size_t used = 0;
    int quality = 0;
    try {
        quality = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || quality < 1 || quality > 100) {
        throw std::runtime_error("quality must be a whole number from 1 to 100, got '" + text +
                                 "'");
    }
    return quality;
}

}  // namespace

// The output file is opened only after the input has been read and encoded, so a failure in either
// step leaves any existing output untouched.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: frame-encoder QUALITY INPUT.ppm OUTPUT.jpg\n";
        return EXIT_FAILURE;
    }
    const std::string input = argv[2];
    const std::string output = argv[3];
    output_path_for_errors = output;

    int quality = 0;
    try {
        quality = parse_quality(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "frame-encoder: " << e.what() << '\n';
        return EXIT_FAILURE;
    }

    Picture picture;
    try {
        picture = PpmReader(read_file(input)).read();
    } catch (const std::exception& e) {
        std::cerr << "frame-encoder: cannot read " << input << ": " << e.what() << '\n';
        return EXIT_FAILURE;
    }

    const std::vector<unsigned char> jpeg = encode(picture, quality);

    // Each step runs only while the stream is good. A failed open, write or close leaves the
    // stream failed, and the final check catches all three.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(jpeg.data()),
                  static_cast<std::streamsize>(jpeg.size()));
    if (out)
        out.close();
    if (!out) {
        std::cerr << "frame-encoder: cannot write " << output << ": " << std::strerror(errno)
                  << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
