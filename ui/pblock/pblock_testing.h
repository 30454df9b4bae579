/*
 * Provides the fixtures that the pblock tests share. test_custom_c is a pcustom_c whose values are
 * heap test_level_t objects: each new_value and clone_value raises the static live count and each
 * delete_value of non-null data lowers it, so live returns to zero only when creations and
 * deletions balance. test_listener_c keeps the latest notification and a call count.
 * create_displacement fills a block through create with the displacement settings that most tests
 * start from.
 */
#pragma once
// Test support: a small custom value type and the worked "displacement"
// definition that several tests build.

#include <cstdint>
#include <cstring>

#include "foundation/inic/inic_group.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pcustom.h"
#include "ui/pblock/pnotifier.h"

// A custom value holding one int "level"; counts the values alive so tests
// see ownership mistakes. Text form: name, "{", "level %d", "}".
struct test_level_t {
    int32_t level;
};

class test_custom_c : public pcustom_c {
public:
    // Passes this as the type, so the installed toolkit, or the no-op one, decides which editor to
    // make.
    peditor_c* create_editor(pblock_c* block, pvalue_c* value) const override {
        return pblock_ui().create_editor(this, block, value);
    }
    // The argument is the number after the handler in PBLOCK_TAG_CUSTOM, cut to int32_t and used
    // as the starting level.
    void* new_value(intptr_t argument) const override {
        ++live;
        return new test_level_t{int32_t(argument)};
    }
    // A member-wise copy, so the source and the clone change independently.
    void* clone_value(void* data) const override {
        ++live;
        return new test_level_t(*static_cast<test_level_t*>(data));
    }
    // Null data returns before the count changes, so deleting an empty value keeps live balanced.
    void delete_value(void* data) const override {
        if (!data) return;
        --live;
        delete static_cast<test_level_t*>(data);
    }
    // The packed form is the struct's own bytes: pack hands back the object itself and unpack
    // copies sizeof(test_level_t) bytes over the target.
    int32_t packed_size() const override { return int32_t(sizeof(test_level_t)); }
    void* pack(void* data) const override { return data; }
    void unpack(void* data, const void* packed) const override { std::memcpy(data, packed, sizeof(test_level_t)); }
    // Reads "level" from the subgroup named after the value; without such a subgroup the level
    // stays as it was.
    void read_text(void* data, const char* name, const inic_group_c* group) const override {
        if (const inic_group_c* own = group->get_group(name, 0))
            static_cast<test_level_t*>(data)->level = own->get_int("level", 0);
    }
    // With indent "\t" and name "Displace" this writes "\t\tDisplace", "\t\t{", "\t\t\tlevel 2"
    // and "\t\t}" on separate lines; pvalue_c::save_inic adds the empty line after it.
    void write_text(void* data, const char* name, std::FILE* file, const char* indent) const override {
        std::fprintf(file, "%s\t%s\n%s\t{\n", indent, name, indent);
        std::fprintf(file, "%s\t\tlevel %d\n", indent, static_cast<test_level_t*>(data)->level);
        std::fprintf(file, "%s\t}\n", indent);
    }
    // The same height, 16, for any data.
    int32_t editor_height(void*) const override { return 16; }

    // inline static gives one counter for the whole program; tests zero it before they count.
    static inline int32_t live = 0;
};

// inline const gives a single object across translation units, so comparing a handler pointer with
// &test_custom works in every test.
inline const test_custom_c test_custom;

// Only valid for an index whose value carries test_level_t custom data.
inline int32_t test_level(const pblock_c& block, int32_t i) {
    return static_cast<const test_level_t*>(block.custom_data(i))->level;
}

// Records every notification.
class test_listener_c : public pnotifier_c {
public:
    void notify(pblock_c* block, int32_t id) override {
        last_block = block;
        last_id = id;
        ++calls;
    }
    pblock_c* last_block = nullptr;
    int32_t last_id = -1;
    int32_t calls = 0;
};

// The material's displacement block: 8 values on 6 rows; the map is a
// test_custom_c value created with argument 2.
inline void create_displacement(pblock_c& block) {
    // The list opens with PBLOCK_TAG_BEGIN and ends with a last PBLOCK_TAG_END; each value gives
    // id, name, description and data type, then option tags up to its own PBLOCK_TAG_END, while
    // PBLOCK_TAG_LABEL and PBLOCK_TAG_ROW_END between values shape the rows. Tests rely on refine
    // defaulting to 256 in 32..4096, water level defaulting to 1.0, three entries per combo and
    // row 3 labelled "Waterlevel".
    block.create("displacement", "Displacement properties", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "Displace",
                  0, "Displace", "Displacement map", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
                      PBLOCK_TAG_CUSTOM, &test_custom, 2,
                      PBLOCK_TAG_WIDTH, 120, PBLOCK_TAG_END,
                  1, "Refine", "Displacement refinement", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 256, PBLOCK_TAG_RANGE, 32, 4096, PBLOCK_TAG_STEP, 32,
                      PBLOCK_TAG_UNITS, "px", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  2, "Midpoint", "Displacement midpoint", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5,
                      PBLOCK_TAG_UNITS, "%", PBLOCK_TAG_END,
                  3, "Height", "Displacement height", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 20.0, PBLOCK_TAG_RANGE, 0.01, 2500.0, PBLOCK_TAG_STEP, 1.0,
                      PBLOCK_TAG_UNITS, "units", PBLOCK_TAG_END,
                  PBLOCK_TAG_LABEL, "Waterlevel",
                  4, "Use water level", "Use water level", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
                  5, "Water level", "Water level height", PDATA_FLOAT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
                      PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.01, 1000.0, PBLOCK_TAG_STEP, 1.0,
                      PBLOCK_TAG_UNITS, "units", PBLOCK_TAG_END,
                  PBLOCK_TAG_ROW_END,
                  6, "Details", "Enhancement mode", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                          "Raw micro-tri normals", "Smooth micro-tri normals", "Enhanced micro-tri normals",
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
                  7, "Scale", "Displacement scale", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                          "1 unit = 1 millimeter", "1 unit = 1 centimeter", "1 unit = 1 meter",
                      PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}
