// A keyboard with no keymap yet must not crash the program on its next modifier change, and a
// keyboard with one must keep working as before.
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(KeymapGuard, AModifierChangeWithNoKeyboardStateChangesNothing) {
    EXPECT_EQ(xkb_state_update_mask(nullptr, 1, 0, 0, 0, 0, 0), 0);
}

TEST(KeymapGuard, AKeyboardWithAKeymapStillTakesModifierChanges) {
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
    ASSERT_NE(context, nullptr);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    ASSERT_NE(keymap, nullptr) << "the keyboard descriptions of xkb-data are missing";
    const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()),
                                                                       &xkb_state_unref);
    const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);

    EXPECT_NE(xkb_state_update_mask(state.get(), shift, 0, 0, 0, 0, 0) & XKB_STATE_MODS_DEPRESSED,
              0);
    EXPECT_EQ(
        xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE), 1);
    // The equals key gives a plus with shift held, as the main keyboard's + does.
    constexpr xkb_keycode_t kEqualsKey = 13 + 8;  // evdev KEY_EQUAL
    EXPECT_EQ(xkb_state_key_get_one_sym(state.get(), kEqualsKey), XKB_KEY_plus);
}

}  // namespace
