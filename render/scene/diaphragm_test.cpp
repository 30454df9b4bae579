/*
 * Tests the diaphragm through the custom_diaphragm handler, creating values with new_value and
 * freeing them with delete_value. Text is written with write_text, and reading parses a string and
 * reads the group "Diaphragm". The cases check the default text form and a 12-byte packed size.
 * They also check that an empty group restores the defaults, that iris entry 5 gives nine blades,
 * and that out-of-range numbers are kept as stored but limited when read through the accessors.
 */
#include "render/scene/diaphragm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/scene/custom_diaphragm.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"

namespace {

struct diaphragm_deleter_t {
    void operator()(lvx_diaphragm_c* v) const { custom_diaphragm.delete_value(v); }
};
using diaphragm_ptr = std::unique_ptr<lvx_diaphragm_c, diaphragm_deleter_t>;

diaphragm_ptr new_diaphragm() {
    return diaphragm_ptr(static_cast<lvx_diaphragm_c*>(custom_diaphragm.new_value(0)));
}

void read(lvx_diaphragm_c* v, const std::string& text) {
    parsed_text_c parsed(text);
    custom_diaphragm.read_text(v, "Diaphragm", &parsed.root);
}

TEST(lvx_diaphragm, text_form_and_reading_defaults) {
    diaphragm_ptr v = new_diaphragm();
    const std::string defaults =
        "\tDiaphragm\n"
        "\t{\n"
        "\t\tfnumber 8.000000\n"
        "\t\tiris 2\n"
        "\t\tangle 0\n"
        "\t}\n";
    const auto text = [&] {
        return captured_file_output([&](std::FILE* f) { custom_diaphragm.write_text(v.get(), "Diaphragm", f, ""); });
    };
    EXPECT_EQ(text(), defaults);
    EXPECT_EQ(custom_diaphragm.packed_size(), 12);

    read(v.get(), "Diaphragm\n{\nfnumber 2.8\niris 0\nangle 12\n}\n");
    EXPECT_FLOAT_EQ(v->fnumber(), 2.8f);
    EXPECT_EQ(v->iris(), IRIS_CIRCULAR);
    EXPECT_EQ(v->blades(), 0);
    EXPECT_EQ(v->angle(), 12);
    // An empty group resets every value to its default, so the text again matches the default
    // form.
    read(v.get(), "Diaphragm\n{\n}\n");
    EXPECT_EQ(text(), defaults);
}

TEST(lvx_diaphragm, iris_entry_five_is_a_nine_bladed_enneagon) {
    diaphragm_ptr v = new_diaphragm();
    read(v.get(), "Diaphragm\n{\niris 5\n}\n");
    EXPECT_EQ(v->iris(), IRIS_ENNEAGONAL);
    // Entry 5 has 5 + 4 = 9 blades.
    EXPECT_EQ(v->blades(), 9);
    EXPECT_STREQ(v->iris_block.value(DIAPHRAGM_IRIS)->list_texts[size_t(v->iris())], "Enneagonal");
}

TEST(lvx_diaphragm, numbers_out_of_range_are_stored_but_used_limited) {
    diaphragm_ptr v = new_diaphragm();
    // 0, 40 and -20 are stored as given. The accessors limit them to 1, the last entry (5) and 0.
    read(v.get(), "Diaphragm\n{\nfnumber 0\niris 40\nangle -20\n}\n");
    EXPECT_FLOAT_EQ(v->fnumber_block.get_float(DIAPHRAGM_FNUMBER), 0.0f);
    EXPECT_FLOAT_EQ(v->fnumber(), 1.0f);
    EXPECT_EQ(v->iris_block.get_int(DIAPHRAGM_IRIS), 40);
    EXPECT_EQ(v->iris(), IRIS_ENNEAGONAL);
    EXPECT_EQ(v->angle(), 0);
    // -4 limits to 1, -1 to entry 0 (circular) and 500 to 72.
    read(v.get(), "Diaphragm\n{\nfnumber -4\niris -1\nangle 500\n}\n");
    EXPECT_FLOAT_EQ(v->fnumber(), 1.0f);
    EXPECT_EQ(v->iris(), IRIS_CIRCULAR);
    EXPECT_EQ(v->angle(), 72);
}

}  // namespace
