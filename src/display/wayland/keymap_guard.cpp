// A guard for SDL's Wayland keyboard: when a seat's keyboard comes with no keymap (its last
// keyboard gone, a new one not described yet), SDL still hands the next modifier change to
// xkbcommon with no keyboard state, and xkbcommon crashes on it. This definition stands in for
// xkbcommon's for SDL: with no state it changes nothing; otherwise it is xkbcommon's own.
#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

namespace {

using UpdateMask = xkb_state_component (*)(xkb_state*, xkb_mod_mask_t, xkb_mod_mask_t,
                                           xkb_mod_mask_t, xkb_layout_index_t, xkb_layout_index_t,
                                           xkb_layout_index_t);

UpdateMask xkbcommon_update_mask() {
    static const auto real =
        reinterpret_cast<UpdateMask>(dlsym(RTLD_NEXT, "xkb_state_update_mask"));
    return real;
}

}  // namespace

extern "C" xkb_state_component xkb_state_update_mask(
    xkb_state* state, xkb_mod_mask_t depressed_mods, xkb_mod_mask_t latched_mods,
    xkb_mod_mask_t locked_mods, xkb_layout_index_t depressed_layout,
    xkb_layout_index_t latched_layout, xkb_layout_index_t locked_layout) {
    const UpdateMask real = xkbcommon_update_mask();
    if (state == nullptr || real == nullptr) {
        return static_cast<xkb_state_component>(0);
    }
    return real(state, depressed_mods, latched_mods, locked_mods, depressed_layout, latched_layout,
                locked_layout);
}
