/*
 * Maps each SDL event to window input words for the sink, and keeps track of the held buttons and
 * the client size. A motion is dropped when the next queued event says the pointer left the
 * window. After the last button is released outside the window, motions on the client's edge are
 * dropped until a motion off the edge, an enter or a press ends that state.
 */
#include "display/sdl/event_reading.h"

#include <string_view>

#include "display/utf8_decoding.h"

namespace display::sdl {

namespace {

std::uint32_t button_bit(std::uint8_t button) {
    // SDL button numbers of 32 and above give no bit.
    return button < 32 ? (1u << button) : 0u;
}

bool is_pointer_leaving(const SDL_Event* event) {
    return event != nullptr && event->type == SDL_WINDOWEVENT &&
           event->window.event == SDL_WINDOWEVENT_LEAVE;
}

}  // namespace

void EventReader::read(const SDL_Event& event, const SDL_Event* next,
                       const WindowBackend::InputSink& sink) {
    switch (event.type) {
    case SDL_QUIT:
        sink(CloseAsked{});
        return;
    case SDL_WINDOWEVENT:
        read_window_event(event.window, sink);
        return;
    case SDL_KEYDOWN:
        // ESC types no text, so it is read from the key itself.
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            // ESC goes out as code point 1B, like a typed character.
            sink(CharacterTyped{U'\x1B'});
        }
        return;
    case SDL_TEXTINPUT:
        // Each UTF-8 sequence in the text becomes one character. A sequence that is not well
        // formed is skipped by its length instead of ending the loop.
        for (std::string_view text = event.text.text; !text.empty();) {
            const Utf8Sequence sequence = first_utf8_sequence(text);
            if (sequence.well_formed) {
                sink(CharacterTyped{sequence.code_point});
            }
            text.remove_prefix(sequence.length);
        }
        return;
    case SDL_MOUSEMOTION:
        read_motion(event.motion, next, sink);
        return;
    case SDL_MOUSEBUTTONDOWN:
        read_press(event.button, sink);
        return;
    case SDL_MOUSEBUTTONUP:
        read_release(event.button, sink);
        return;
    default:
        return;
    }
}

void EventReader::read_window_event(const SDL_WindowEvent& event,
                                    const WindowBackend::InputSink& sink) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        sink(CloseAsked{});
        return;
    case SDL_WINDOWEVENT_EXPOSED:
        sink(Exposed{});
        return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The size is stored so that the outside test on release and the edge test on motion
        // follow the current client.
        client_width_ = event.data1;
        client_height_ = event.data2;
        sink(Resized{event.data1, event.data2});
        return;
    case SDL_WINDOWEVENT_ENTER:
        // The pointer coming back into the window ends the dropping of clamped motions.
        pointer_left_at_release_ = false;
        return;
    default:
        return;
    }
}

void EventReader::read_motion(const SDL_MouseMotionEvent& motion, const SDL_Event* next,
                              const WindowBackend::InputSink& sink) {
    // SDL queues the pointer's leaving right after this motion: it only tells where the pointer
    // left, clamped to the window's edge, which may lie over the picture.
    if (is_pointer_leaving(next)) {
        return;
    }
    if (pointer_left_at_release_) {
        // A clamped position always lies on the edge: one off it is the pointer back inside.
        if (on_client_edge(motion.x, motion.y)) {
            return;
        }
        pointer_left_at_release_ = false;
    }
    sink(PointerMoved{motion.x, motion.y});
}

void EventReader::read_press(const SDL_MouseButtonEvent& press,
                             const WindowBackend::InputSink& sink) {
    buttons_held_ |= button_bit(press.button);
    // A press means the pointer is in the window, so no clamping is assumed after it.
    pointer_left_at_release_ = false;
    sink(ButtonPressed{press.button, press.x, press.y, press.timestamp});
}

void EventReader::read_release(const SDL_MouseButtonEvent& release,
                               const WindowBackend::InputSink& sink) {
    buttons_held_ &= ~button_bit(release.button);
    // Against a 512-wide client, a release at (520, 100) is outside and one at (511, 100) is not.
    const bool outside =
        release.x < 0 || release.y < 0 || release.x >= client_width_ || release.y >= client_height_;
    // While another button is still held, the state is not set, because SDL keeps reporting the
    // pointer's real position then.
    if (buttons_held_ == 0 && outside) {
        pointer_left_at_release_ = true;
    }
    sink(ButtonReleased{release.button, release.x, release.y});
}

bool EventReader::on_client_edge(int x, int y) const {
    // The test also counts negative coordinates and those past the far edge as on the edge.
    return x <= 0 || y <= 0 || x >= client_width_ - 1 || y >= client_height_ - 1;
}

}  // namespace display::sdl
