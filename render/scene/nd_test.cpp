/*
 * Exercises lvx_nd_c through the custom_nd value interface, where values are made, cloned and
 * deleted and are written and read as text groups named nd. Each test sets the rows directly
 * through the blocks. It then checks them through the limited accessors, the raw rows, the key
 * lines or the 48-byte packed record.
 */
#include "render/scene/nd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "render/scene/custom_nd.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "ui/pblock/pblock_testing.h"

namespace {

struct nd_deleter_t {
    // Values made by custom_nd.new_value are released through its delete_value, not plain delete.
    void operator()(lvx_nd_c* v) const { custom_nd.delete_value(v); }
};
using nd_ptr = std::unique_ptr<lvx_nd_c, nd_deleter_t>;

nd_ptr new_nd() { return nd_ptr(static_cast<lvx_nd_c*>(custom_nd.new_value(0))); }

std::string written(lvx_nd_c* v) {
    return captured_file_output([&](std::FILE* f) { custom_nd.write_text(v, "nd", f, "\t"); });
}

void read(lvx_nd_c* v, const std::string& text) {
    parsed_text_c parsed(text);
    custom_nd.read_text(v, "nd", &parsed.root);
}

void set_all(lvx_nd_c& v, float index, int32_t custom, float cutoff, float bending) {
    v.ior_block.set_float(ND_INDEX, index);
    v.mod_block.set_int(ND_CUSTOM, custom);
    v.mod_block.set_float(ND_CUTOFF, cutoff);
    v.mod_block.set_float(ND_BENDING, bending);
}

TEST(lvx_nd, new_value_writes_its_row_defaults) {
    nd_ptr v = new_nd();
    EXPECT_EQ(written(v.get()),
              "\t\tnd\n"
              "\t\t{\n"
              "\t\t\tindex 1.510000\n"
              "\t\t\tcustom 0\n"
              "\t\t\tcutoff 46.500000\n"
              "\t\t\tbending 16.000000\n"
              "\t\t}\n");
    // Equals sizeof(nd_packed_t), which the header fixes with a static_assert.
    EXPECT_EQ(custom_nd.packed_size(), 48);
    EXPECT_EQ(custom_nd.editor_height(v.get()), 49);
    const nd_packed_t zero{};
    // Only pack fills the record, so a new value holds the zeroed one.
    EXPECT_EQ(std::memcmp(&v->packed, &zero, sizeof zero), 0);  // until first packed
}

TEST(lvx_nd, reading_uses_its_own_defaults) {
    nd_ptr v = new_nd();
    set_all(*v, 2.4f, 1, 30.0f, 50.0f);
    // The header ND still counts as the nd group: the values drop to read_group's defaults instead
    // of staying as set, which is what happens when no such group exists.
    read(v.get(), "ND\n{\n}\n");
    EXPECT_FLOAT_EQ(v->ior_block.get_float(ND_INDEX), 1.5f);
    EXPECT_FALSE(v->custom());
    EXPECT_FLOAT_EQ(v->mod_block.get_float(ND_CUTOFF), 0.0f);
    EXPECT_FLOAT_EQ(v->mod_block.get_float(ND_BENDING), 0.0f);

    read(v.get(), "nd\n{\nindex 2.42\ncustom 7\ncutoff 60\nbending 12.5\n}\n");
    EXPECT_FLOAT_EQ(v->index(), 2.42f);
    // A custom of 7 reads as on and is stored as 1.
    EXPECT_EQ(v->mod_block.get_int(ND_CUSTOM), 1);
    EXPECT_FLOAT_EQ(v->cutoff(), 60.0f);
    EXPECT_FLOAT_EQ(v->bending(), 12.5f);
}

TEST(lvx_nd, missing_row_keeps_the_value) {
    nd_ptr v = new_nd();
    set_all(*v, 1.33f, 1, 10.0f, 20.0f);
    // The only group is "other", so its index 3 is never read.
    read(v.get(), "other\n{\nindex 3\n}\n");
    EXPECT_FLOAT_EQ(v->index(), 1.33f);
    EXPECT_TRUE(v->custom());
}

TEST(lvx_nd, numbers_out_of_range_are_stored_but_used_limited) {
    nd_ptr v = new_nd();
    read(v.get(), "nd\n{\nindex 0\ncutoff -5\nbending 400\n}\n");
    // Stored as read; the accessors limit index 0 to 1, cutoff -5 to 0 and bending 400 to 100.
    EXPECT_FLOAT_EQ(v->ior_block.get_float(ND_INDEX), 0.0f);
    EXPECT_FLOAT_EQ(v->index(), 1.0f);
    EXPECT_FLOAT_EQ(v->cutoff(), 0.0f);
    EXPECT_FLOAT_EQ(v->bending(), 100.0f);
}

TEST(lvx_nd, packed_form) {
    nd_ptr v = new_nd();
    set_all(*v, 1.7f, 5, 33.0f, 44.0f);
    nd_packed_t p;
    std::memcpy(&p, custom_nd.pack(v.get()), sizeof p);
    EXPECT_FLOAT_EQ(p.index, 1.7f);
    // Flag 5 packs as 1, while the floats pass through unchanged.
    EXPECT_EQ(p.custom, 1);
    EXPECT_FLOAT_EQ(p.cutoff, 33.0f);
    EXPECT_FLOAT_EQ(p.bending, 44.0f);

    // Only the flag's first byte counts; reserved bytes travel along.
    nd_ptr other = new_nd();
    // This is nonzero as an int, but its first byte is 0, so it unpacks as off.
    p.custom = 0x100;
    p.reserved[31] = 9;
    custom_nd.unpack(other.get(), &p);
    EXPECT_FALSE(other->custom());
    EXPECT_FLOAT_EQ(other->index(), 1.7f);
    EXPECT_EQ(other->packed.reserved[31], 9);
    // The key lines come from the rows, so the record's index and cutoff show up there next to
    // custom 0.
    EXPECT_NE(written(other.get()).find("\t\t\tindex 1.700000\n\t\t\tcustom 0\n\t\t\tcutoff 33.000000\n"),
              std::string::npos);
}

TEST(lvx_nd, clone_is_independent_and_has_no_listener) {
    nd_ptr source = new_nd();
    test_listener_c listener;
    source->listener = &listener;
    set_all(*source, 1.9f, 1, 20.0f, 30.0f);
    nd_ptr clone(static_cast<lvx_nd_c*>(custom_nd.clone_value(source.get())));
    // The clone gets the rows but not the listener.
    EXPECT_EQ(clone->listener, nullptr);
    EXPECT_EQ(written(clone.get()), written(source.get()));
    clone->ior_block.set_float(ND_INDEX, 3.0f);
    EXPECT_FLOAT_EQ(source->index(), 1.9f);

    // A change through a row's controls reaches the value's listener.
    source->ior_block.notify_changed(ND_INDEX);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last_block, &source->ior_block);
    EXPECT_EQ(listener.last_id, ND_INDEX);
    clone->ior_block.notify_changed(ND_INDEX);  // no listener: nothing
    EXPECT_EQ(listener.calls, 1);
}

}  // namespace
