#include "input/dispatch.h"

#include "input/key_handler.h"
#include "input/mouse_handler.h"

namespace input {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Needed by compilers that do not deduce aggregate template arguments yet.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

Outcome dispatch(player::PlayerState& state, const Event& event) {
    return std::visit(Overloaded{
                          [&](const KeyChar& key) { return on_key(state, key.code); },
                          [&](const PointerMove& move) {
                              on_pointer_move(state, move.x, move.y);
                              return Outcome::Continue;
                          },
                          [&](const Click&) {
                              on_click(state);
                              return Outcome::Continue;
                          },
                          [&](const DoubleClick&) { return on_double_click(state); },
                          [](const CloseRequest&) { return Outcome::End; },
                      },
                      event);
}

}  // namespace input
