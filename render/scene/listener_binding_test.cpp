/*
 * Checks that ending a binding clears a value's listener, but not once another panel has taken the
 * slot.
 */
#include "render/scene/listener_binding.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/scene/lens.h"
#include "ui/pblock/pblock_testing.h"

namespace {

TEST(listener_binding, a_deleted_panel_is_never_notified) {
    lvx_lens_c lens;
    test_listener_c panel;
    {
        listener_binding_c binding;
        binding.bind(lens.listener, &panel);
        lens.block.notify_changed(LENS_DIAMETER);
        EXPECT_EQ(panel.calls, 1);
        EXPECT_EQ(panel.last_id, LENS_DIAMETER);
    }
    // The binding went out of scope, so the slot is empty and the next change reaches no panel.
    EXPECT_EQ(lens.listener, nullptr);
    lens.block.notify_changed(LENS_DIAMETER);
    EXPECT_EQ(panel.calls, 1);
}

TEST(listener_binding, a_later_listener_is_left_in_place) {
    lvx_lens_c lens, other;
    test_listener_c first, second;
    auto binding = std::make_unique<listener_binding_c>();
    binding->bind(lens.listener, &first);
    listener_binding_c later;
    later.bind(lens.listener, &second);
    // The first binding ends while second holds the slot, so its release leaves second in place.
    binding.reset();
    EXPECT_EQ(lens.listener, &second);

    // Binding anew lets go of the old slot.
    later.bind(other.listener, &second);
    EXPECT_EQ(lens.listener, nullptr);
    EXPECT_EQ(other.listener, &second);
}

}  // namespace
