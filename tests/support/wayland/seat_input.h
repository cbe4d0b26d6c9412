#pragma once

// Input for the session's seat, as a person gives it: a pointer that moves to a pixel and
// presses button 1, and a keyboard. Each call returns once the compositor has handled the
// input, so that what follows on screen follows from it.

#include <memory>
#include <string>
#include <vector>

#include "piped_process.h"
#include "sway_session.h"

namespace window_test {

// A device on the seat for as long as this lives, made by the harness's device helper.
class SeatDevice {
public:
    SeatDevice(SwaySession& session, const std::vector<std::string>& kind);
    ~SeatDevice();
    SeatDevice(const SeatDevice&) = delete;
    SeatDevice& operator=(const SeatDevice&) = delete;

protected:
    void send(const std::string& command);

private:
    std::unique_ptr<PipedProcess> helper_;
};

class SeatPointer : public SeatDevice {
public:
    explicit SeatPointer(SwaySession& session);
    void move_to(int x, int y);  // output pixel
    void press() { send("press"); }
    void release() { send("release"); }
    void click();
};

// A US keyboard (pc105).
class SeatKeyboard : public SeatDevice {
public:
    // Described: its keymap goes to the compositor at once. Undescribed: only on describe(),
    // as a keyboard does that comes before it tells its keymap (key senders' do, briefly).
    enum class Keymap { Described, Undescribed };
    explicit SeatKeyboard(SwaySession& session, Keymap keymap = Keymap::Described);
    void describe() { send("describe"); }
    // Presses and releases the key of `keysym` (an XKB name: "plus", "KP_Add", "Escape", ...),
    // with Shift held around it where the keysym needs it.
    void type(const std::string& keysym) { send("key " + keysym); }
};

// Types `keysym` as key senders do (wtype): on a keyboard of their own, made for the key and
// gone once the compositor has it.
void type_with_key_sender(SwaySession& session, const std::string& keysym);

}  // namespace window_test
