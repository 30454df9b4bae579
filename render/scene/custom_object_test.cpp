/*
 * Runs the rules shared by custom_object_c over the four object handlers. Each table entry gives a
 * handler, its editor height, a change away from defaults and access to the listener slot. Values
 * are compared by their write_text output, so "equal" means an equal text form. The tests cover
 * writing and case-insensitive reading, a missing row plus reset, copies that drop the listener,
 * packed round trips and editor creation through the installed UI.
 */
#include "render/scene/custom_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "render/scene/custom_diaphragm.h"
#include "render/scene/custom_lens.h"
#include "render/scene/custom_nd.h"
#include "render/scene/custom_resolution.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "ui/pblock/pblock_testing.h"

namespace {

// The four object types through the rules they share. change() moves the
// value away from its defaults; listener() is its listener slot.
struct object_case_t {
    const char* label;
    const pcustom_c* handler;
    int32_t editor_height;
    // Test 400 relies on this change producing text that differs from the defaults.
    std::function<void(void*)> change;
    std::function<pnotifier_c*&(void*)> listener;
};

// Editor heights here must match each handler's editor_height override.
const object_case_t object_cases[] = {
    {"nd", &custom_nd, 49,
     [](void* v) { static_cast<lvx_nd_c*>(v)->mod_block.set_float(ND_BENDING, 3.25f); },
     [](void* v) -> pnotifier_c*& { return static_cast<lvx_nd_c*>(v)->listener; }},
    {"lens", &custom_lens, 141,
     [](void* v) { static_cast<lvx_lens_c*>(v)->block.set_float(LENS_DIAMETER, 85.0f); },
     [](void* v) -> pnotifier_c*& { return static_cast<lvx_lens_c*>(v)->listener; }},
    {"diaphragm", &custom_diaphragm, 58,
     [](void* v) { static_cast<lvx_diaphragm_c*>(v)->angle_block.set_int(DIAPHRAGM_ANGLE, 36); },
     [](void* v) -> pnotifier_c*& { return static_cast<lvx_diaphragm_c*>(v)->listener; }},
    {"resolution", &custom_resolution, 84,
     [](void* v) { static_cast<lvx_resolution_c*>(v)->res_block.set_int(RESOLUTION_WIDTH, 1024); },
     [](void* v) -> pnotifier_c*& { return static_cast<lvx_resolution_c*>(v)->listener; }},
};

// An output-like block: the custom row, spelled with capitals, and a plain
// row at its default.
void create_block(pblock_c& block, const pcustom_c* handler) {
    // Every type is declared under the row name "Resolution" with creation argument 0, which the
    // object handlers ignore.
    block.create("output", "Output", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  0, "Resolution", "Custom row", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, handler, 0, PBLOCK_TAG_END,
                  1, "Frames", "Frames", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

// With an empty indent the value's lines start with one tab, as a row inside a block's group
// would.
std::string value_text(const pcustom_c* handler, void* data) {
    return captured_file_output([&](std::FILE* f) { handler->write_text(data, "Resolution", f, ""); });
}

std::string block_text(const pblock_c& block) {
    return captured_file_output([&](std::FILE* f) { block.save_inic(f, "", false); });
}

TEST(custom_object, a_block_of_defaults_is_written_with_the_row_name_as_declared) {
    for (const auto& c : object_cases) {
        SCOPED_TRACE(c.label);
        pblock_c block;
        create_block(block, c.handler);
        const std::string own = value_text(c.handler, block.custom_data(0));
        EXPECT_EQ(own.rfind("\tResolution\n\t{\n", 0), 0u) << own;
        // The Frames row at its default adds no line, so the block text is just the custom row's
        // group plus one blank line.
        EXPECT_EQ(block_text(block), "outputDef\n{\n" + own + "\n}\n");
    }
}

TEST(custom_object, text_reads_back_whatever_the_case_of_the_row_name) {
    for (const auto& c : object_cases) {
        SCOPED_TRACE(c.label);
        pblock_c source, target;
        create_block(source, c.handler);
        create_block(target, c.handler);
        c.change(source.custom_data(0));
        std::string text = block_text(source);
        // The first "Resolution" in the text is the row name, since the block header reads
        // outputDef. Ten characters are replaced with capitals.
        text.replace(text.find("Resolution"), 10, "RESOLUTION");
        parsed_text_c parsed(text);
        ASSERT_TRUE(target.load_inic(&parsed.root));
        EXPECT_EQ(value_text(c.handler, target.custom_data(0)), value_text(c.handler, source.custom_data(0)));
    }
}

TEST(custom_object, missing_row_and_reset_leave_the_value_alone) {
    for (const auto& c : object_cases) {
        SCOPED_TRACE(c.label);
        pblock_c block;
        create_block(block, c.handler);
        c.change(block.custom_data(0));
        const std::string changed = value_text(c.handler, block.custom_data(0));
        // This text holds only a frames key and no group for the custom row.
        parsed_text_c parsed("outputDef\n{\nframes 3\n}\n");
        ASSERT_TRUE(block.load_inic(&parsed.root));
        // Resetting the block must not touch the custom value either.
        block.reset();
        EXPECT_EQ(value_text(c.handler, block.custom_data(0)), changed);
    }
}

TEST(custom_object, copies_share_nothing_and_start_without_a_listener) {
    for (const auto& c : object_cases) {
        SCOPED_TRACE(c.label);
        test_listener_c listener;
        pblock_c source, copied;
        create_block(source, c.handler);
        create_block(copied, c.handler);
        // The listener is attached before the change, so the copy would inherit it if copying
        // carried it.
        c.listener(source.custom_data(0)) = &listener;
        c.change(source.custom_data(0));
        const std::string changed = value_text(c.handler, source.custom_data(0));

        copied.copy_values(source);
        // Copy-constructing a pvalue_c clones its custom data, which is checked next to
        // copy_values.
        pvalue_c row_copy(*source.value(0));
        for (void* copy : {copied.custom_data(0), row_copy.custom_data}) {
            ASSERT_NE(copy, source.custom_data(0));
            EXPECT_EQ(c.listener(copy), nullptr);
            EXPECT_EQ(value_text(c.handler, copy), changed);
        }
        // Back to defaults through the packed form of a fresh value.
        void* fresh = c.handler->new_value(0);
        c.handler->unpack(copied.custom_data(0), c.handler->pack(fresh));
        c.handler->delete_value(fresh);
        EXPECT_NE(value_text(c.handler, copied.custom_data(0)), changed);
        EXPECT_EQ(value_text(c.handler, source.custom_data(0)), changed);
        EXPECT_EQ(value_text(c.handler, row_copy.custom_data), changed);
    }
}

TEST(custom_object, packed_form_round_trips) {
    for (const auto& c : object_cases) {
        SCOPED_TRACE(c.label);
        void* source = c.handler->new_value(0);
        void* target = c.handler->new_value(0);
        c.change(source);
        // pack returns a pointer into the value's own packed member, so the bytes are copied out
        // before the value is reused or freed.
        const std::string bytes(static_cast<const char*>(c.handler->pack(source)), size_t(c.handler->packed_size()));
        c.handler->unpack(target, bytes.data());
        EXPECT_EQ(value_text(c.handler, target), value_text(c.handler, source));
        // Packing the target must give back exactly the same bytes.
        EXPECT_EQ(std::string(static_cast<const char*>(c.handler->pack(target)), bytes.size()), bytes);
        c.handler->delete_value(source);
        c.handler->delete_value(target);
    }
}

// Hands out one marker editor and records what it was asked for.
class recording_ui_c : public pblock_ui_c {
public:
    void update_controls(pvalue_c*, pwindow_t) override {}
    peditor_c* create_editor(const pcustom_c* type, pblock_c* block, pvalue_c* value) override {
        asked_type = type;
        asked_block = block;
        asked_value = value;
        return marker;
    }
    // A distinct non-null address used only for comparison; it is never dereferenced.
    peditor_c* const marker = reinterpret_cast<peditor_c*>(&asked_type);
    const pcustom_c* asked_type = nullptr;
    pblock_c* asked_block = nullptr;
    pvalue_c* asked_value = nullptr;
};

TEST(custom_object, handler_basics) {
    for (const auto& c : object_cases) {
        SCOPED_TRACE(c.label);
        pblock_c block;
        create_block(block, c.handler);
        EXPECT_EQ(c.handler->editor_height(nullptr), c.editor_height);
        c.handler->delete_value(nullptr);
        EXPECT_EQ(c.handler->clone_value(nullptr), nullptr);
        // With no UI installed, create_editor yields null.
        EXPECT_EQ(c.handler->create_editor(&block, block.value(0)), nullptr);  // no toolkit

        recording_ui_c ui;
        pblock_ui_install(&ui);
        EXPECT_EQ(c.handler->create_editor(&block, block.value(0)), ui.marker);
        // The UI is uninstalled right away, so the next case again sees no toolkit at 445.
        pblock_ui_install(nullptr);
        EXPECT_EQ(ui.asked_type, c.handler);
        EXPECT_EQ(ui.asked_block, &block);
        EXPECT_EQ(ui.asked_value, block.value(0));
    }
}

}  // namespace
