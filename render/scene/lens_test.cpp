/*
 * Checks the lens through the custom_lens interface: creating, reading a "Lens" text group,
 * writing one, packing, unpacking and cloning, and that the two values used as divisors never come
 * out as zero, negative or NaN.
 */
#include "render/scene/lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "render/scene/custom_lens.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"

namespace {

// Lenses made by custom_lens.new_value are handed back to custom_lens.delete_value, never to a
// plain delete.
struct lens_deleter_t {
    void operator()(lvx_lens_c* v) const { custom_lens.delete_value(v); }
};
using lens_ptr = std::unique_ptr<lvx_lens_c, lens_deleter_t>;

lens_ptr new_lens() { return lens_ptr(static_cast<lvx_lens_c*>(custom_lens.new_value(0))); }

void read(lvx_lens_c* v, const std::string& text) {
    parsed_text_c parsed(text);
    custom_lens.read_text(v, "Lens", &parsed.root);
}

TEST(lvx_lens, text_form_of_the_defaults) {
    lens_ptr v = new_lens();
    EXPECT_EQ(captured_file_output([&](std::FILE* f) { custom_lens.write_text(v.get(), "Lens", f, "\t"); }),
              "\t\tLens\n"
              "\t\t{\n"
              "\t\t\taperture 36.000000\n"
              "\t\t\tdiameter 35.000000\n"
              "\t\t}\n");
    EXPECT_EQ(custom_lens.packed_size(), 8);
}

TEST(lvx_lens, reading_stores_the_diameter_unchecked_but_unpacking_guards_it) {
    lens_ptr v = new_lens();
    // 0.5 lies below the diameter's range of 1 to 1000, yet reading stores it as it stands.
    read(v.get(), "Lens\n{\naperture 24\ndiameter 0.5\n}\n");
    EXPECT_FLOAT_EQ(v->block.get_float(LENS_DIAMETER), 0.5f);
    EXPECT_FLOAT_EQ(v->aperture(), 24.0f);

    const lens_packed_t packed = v->pack();
    EXPECT_FLOAT_EQ(packed.diameter, 0.5f);
    EXPECT_FLOAT_EQ(packed.aperture, 24.0f);
    lens_ptr other = new_lens();
    // Unpacking the same record replaces the diameter below 1 with 35 but keeps the aperture of
    // 24.
    custom_lens.unpack(other.get(), &packed);
    EXPECT_FLOAT_EQ(other->block.get_float(LENS_DIAMETER), 35.0f);
    EXPECT_FLOAT_EQ(other->block.get_float(LENS_APERTURE), 24.0f);
    EXPECT_FLOAT_EQ(other->packed.diameter, 0.5f);  // the record itself is kept

    lens_ptr clone(static_cast<lvx_lens_c*>(custom_lens.clone_value(v.get())));
    EXPECT_FLOAT_EQ(clone->block.get_float(LENS_DIAMETER), 35.0f);

    // An empty group brings back the defaults, 36 and 35, over the values read before.
    read(v.get(), "Lens\n{\n}\n");
    EXPECT_FLOAT_EQ(v->block.get_float(LENS_DIAMETER), 35.0f);
    EXPECT_FLOAT_EQ(v->block.get_float(LENS_APERTURE), 36.0f);
}

TEST(lvx_lens, what_is_divided_by_is_never_zero_or_negative) {
    const struct {
        const char* text;
        float aperture, diameter;
    } cases[] = {
        {"Lens\n{\naperture 0\ndiameter 0\n}\n", 36.0f, 1.0f},
        {"Lens\n{\naperture -10\ndiameter -50\n}\n", 36.0f, 1.0f},
        {"Lens\n{\naperture 12\ndiameter 5000\n}\n", 12.0f, 1000.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        lens_ptr v = new_lens();
        read(v.get(), c.text);
        EXPECT_FLOAT_EQ(v->aperture(), c.aperture);
        EXPECT_FLOAT_EQ(v->diameter(), c.diameter);
    }
    lens_ptr v = new_lens();
    const lens_packed_t nan{std::nanf(""), std::nanf("")};
    // NaN fails the aperture's test of being above 0, so it reads as 36.
    custom_lens.unpack(v.get(), &nan);
    EXPECT_FLOAT_EQ(v->aperture(), 36.0f);
    EXPECT_FLOAT_EQ(v->diameter(), 1.0f);
}

}  // namespace
