#include "display/event_translation.h"

#include <SDL_syswm.h>

#include <utility>

#include "display/picture_geometry.h"
#include "input/key_bindings.h"

namespace display {

namespace {

std::uint32_t button_bit(std::uint8_t button) {
    return button < 32 ? (1u << button) : 0u;
}

// Calls `sink` with the UTF-16 code units of UTF-8 `text`; malformed sequences are skipped.
template <class Sink>
void for_each_utf16_unit(const char* text, Sink sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        char32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1Fu;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0Fu;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07u;
            extra = 3;
        } else {
            ++p;
            continue;
        }
        ++p;
        bool complete = true;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3Fu);
        }
        if (!complete) {
            continue;
        }
        if (cp < 0x10000) {
            sink(static_cast<char16_t>(cp));
        } else {
            cp -= 0x10000;
            sink(static_cast<char16_t>(0xD800 + (cp >> 10)));
            sink(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    }
}

}  // namespace

void EventTranslator::add_pointer_move(int client_x, int client_y,
                                       std::vector<player::Event>& out) const {
    if (buttons_pressed_on_picture_ == 0 && !is_over_picture(client_x, client_y)) {
        return;
    }
    const UserPoint p = to_user_scale(client_x, client_y);
    out.emplace_back(player::PointerMove{p.x, p.y});
}

void EventTranslator::translate(const SDL_Event& event, std::vector<player::Event>& out) {
    // SDL queues the motion right after the leave event or not at all (when the position did
    // not change), so the mark lasts for one event only.
    if (event.type != SDL_MOUSEMOTION && event.type != SDL_SYSWMEVENT) {
        next_motion_is_a_crossing_ = false;
    }
    switch (event.type) {
    case SDL_QUIT:
        out.emplace_back(player::CloseRequest{});
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            out.emplace_back(player::CloseRequest{});
        }
        return;
    case SDL_KEYDOWN:
        // ESC produces no text, so it is read from the key itself.
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            out.emplace_back(player::KeyChar{input::kEscape});
        }
        return;
    case SDL_TEXTINPUT:
        for_each_utf16_unit(event.text.text,
                            [&](char16_t unit) { out.emplace_back(player::KeyChar{unit}); });
        return;
    case SDL_MOUSEBUTTONDOWN:
        if (is_over_picture(event.button.x, event.button.y)) {
            buttons_pressed_on_picture_ |= button_bit(event.button.button);
            if (event.button.button == SDL_BUTTON_LEFT && event.button.clicks == 2) {
                out.emplace_back(player::DoubleClick{});
            }
        }
        return;
    case SDL_MOUSEBUTTONUP:
        buttons_pressed_on_picture_ &= ~button_bit(event.button.button);
        if (event.button.button == SDL_BUTTON_LEFT &&
            is_over_picture(event.button.x, event.button.y)) {
            out.emplace_back(player::Click{});
        }
        return;
    case SDL_MOUSEMOTION:
        if (!std::exchange(next_motion_is_a_crossing_, false)) {
            add_pointer_move(event.motion.x, event.motion.y, out);
        }
        return;
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWMEVENT: {
        // SDL follows each X11 leave event with a motion to the position where the pointer
        // left, clamped to the window's edge: the pointer did not move over the picture there.
        const SDL_SysWMmsg* msg = event.syswm.msg;
        next_motion_is_a_crossing_ = x11_window_ != 0 && msg != nullptr &&
                                     msg->subsystem == SDL_SYSWM_X11 &&
                                     msg->msg.x11.event.type == LeaveNotify &&
                                     msg->msg.x11.event.xcrossing.window == x11_window_;
        return;
    }
#endif
    default:
        return;
    }
}

}  // namespace display
