#pragma once

// Typed text arrives as UTF-8; the player takes it as UTF-16 code units. Free of SDL, so that
// the web page's key names decode the same way as the desktop's text events.

#include <cstddef>
#include <string_view>

namespace display {

struct Utf8Sequence {
    char32_t code_point = 0;
    std::size_t length = 0;  // bytes read: the sequence, or up to where it broke off
    bool well_formed = false;
};

// The sequence at the start of non-empty `text`.
inline Utf8Sequence first_utf8_sequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    Utf8Sequence sequence;
    std::size_t extra = 0;
    if (byte(0) < 0x80) {
        sequence.code_point = byte(0);
    } else if ((byte(0) & 0xE0) == 0xC0) {
        sequence.code_point = byte(0) & 0x1Fu;
        extra = 1;
    } else if ((byte(0) & 0xF0) == 0xE0) {
        sequence.code_point = byte(0) & 0x0Fu;
        extra = 2;
    } else if ((byte(0) & 0xF8) == 0xF0) {
        sequence.code_point = byte(0) & 0x07u;
        extra = 3;
    } else {
        sequence.length = 1;
        return sequence;
    }
    for (sequence.length = 1; sequence.length <= extra; ++sequence.length) {
        if (sequence.length >= text.size() || (byte(sequence.length) & 0xC0) != 0x80) {
            return sequence;
        }
        sequence.code_point = (sequence.code_point << 6) | (byte(sequence.length) & 0x3Fu);
    }
    sequence.well_formed = true;
    return sequence;
}

// Calls `sink` with the one or two UTF-16 code units of `code_point`.
template <class Sink>
void put_utf16(char32_t code_point, Sink sink) {
    if (code_point < 0x10000) {
        sink(static_cast<char16_t>(code_point));
        return;
    }
    code_point -= 0x10000;
    sink(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    sink(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

}  // namespace display
