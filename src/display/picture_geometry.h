#pragma once

#include "frames/frame_decoder.h"

namespace display {

// The window's fixed client area, in pixels.
inline constexpr int kClientWidth = 512;
inline constexpr int kClientHeight = 384;

// The picture area sits at the client's top-left; it is twice as tall as the client, so its
// lower half is never seen. A sunken border 2 pixels wide surrounds its inner area.
inline constexpr int kPictureOuterWidth = 512;
inline constexpr int kPictureOuterHeight = 768;
inline constexpr int kBorderWidth = 2;
inline constexpr int kInnerLeft = kBorderWidth;
inline constexpr int kInnerTop = kBorderWidth;
inline constexpr int kInnerWidth = kPictureOuterWidth - 2 * kBorderWidth;    // 508
inline constexpr int kInnerHeight = kPictureOuterHeight - 2 * kBorderWidth;  // 764

// The user scale counts this many units across and down the inner area.
inline constexpr int kUnitsAcross = 512;
inline constexpr int kUnitsDown = 384;

// Frames are 512 x 384 and drawn unscaled; the inner area and the client clip them.
inline constexpr int kFrameWidth = frames::kFrameWidth;
inline constexpr int kFrameHeight = frames::kFrameHeight;
inline constexpr int kVisibleFrameWidth = kInnerWidth;                 // 508
inline constexpr int kVisibleFrameHeight = kClientHeight - kInnerTop;  // 382

struct UserPoint {
    float x;
    float y;
};

// A client pixel in the user scale: X = x * 512 / 508 and Y = y * 384 / 764 from the inner
// top-left, rounded once to single precision. Holds for pixels outside the area too.
constexpr UserPoint to_user_scale(int client_x, int client_y) {
    const double x = static_cast<double>(client_x - kInnerLeft) * kUnitsAcross / kInnerWidth;
    const double y = static_cast<double>(client_y - kInnerTop) * kUnitsDown / kInnerHeight;
    return {static_cast<float>(x), static_cast<float>(y)};
}

// True for client pixels of the picture's inner area that the window shows; the border and
// the world outside the window are not part of it.
constexpr bool is_over_picture(int client_x, int client_y) {
    return client_x >= kInnerLeft && client_x < kInnerLeft + kInnerWidth && client_y >= kInnerTop &&
           client_y < kInnerTop + kInnerHeight && client_y < kClientHeight;
}

}  // namespace display
