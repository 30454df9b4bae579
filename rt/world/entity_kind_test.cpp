/*
 * Checks the kind table only through the public queries. The first test checks a sample of rows
 * and four out-of-range values. The second counts the kinds with each flag cleared and checks the
 * allowed protection words. The third checks case-insensitive extension matching.
 */
#include "rt/world/entity_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EntityKind, TableOfTheKinds) {
    // The expected answers of every query for one kind value.
    struct row_t {
        int32_t kind;
        const char* short_name;
        const char* name;
        int32_t cell, protection;
        bool icon, resource, draggable;
    };
    const row_t rows[] = {
        {0, "decals", "Decal", 0, 32, true, false, true},
        {3, "plants", "Plant", 3, 32, true, true, true},
        {5, "models", "Model", 5, 56, false, true, false},
        {6, "surfaces", "Surface", 24, 48, false, true, false},
        {7, "cameras", "Camera", 21, 56, true, false, true},
        {8, "lights", "Light", 13, 56, true, true, true},
        {9, "tags", "Tag", 63, 56, true, false, true},
        {10, "geometries", "Geometry", 10, 32, true, true, true},
        {12, "particles", "Particles", 6, 32, true, true, true},
        {13, "sounds", "Sound", 8, 48, true, true, false},
        {15, "paths", "Path", 12, 56, true, true, true},
        {16, "vehicles", "Vehicle", 7, 32, true, true, false},
        {22, "scripts", "Script", 22, 32, true, true, false},
        {23, "triggers", "Trigger", 23, 32, true, true, true},
        // Outside the table.
        {24, "<<unknown>>", "<<unknown>>", 24, 0, true, true, true},
        {-1, "<<unknown>>", "<<unknown>>", -1, 0, true, true, true},
        {64, "<<unknown>>", "<<unknown>>", 64, 0, true, true, true},
        {100, "<<unknown>>", "<<unknown>>", 100, 0, true, true, true},
    };
    for (const row_t& r : rows) {
        // Tags each failure with its kind value, because the whole table runs through one loop.
        SCOPED_TRACE(r.kind);
        EXPECT_STREQ(ve_short_name(r.kind), r.short_name);
        EXPECT_STREQ(ve_name(r.kind), r.name);
        EXPECT_EQ(ve_icon_cell(r.kind), r.cell);
        EXPECT_EQ(ve_protection(r.kind), r.protection);
        EXPECT_EQ(ve_has_icon(r.kind), r.icon);
        EXPECT_EQ(ve_resource(r.kind), r.resource);
        EXPECT_EQ(ve_draggable(r.kind), r.draggable);
    }
}

TEST(EntityKind, CountsOfTheFlags) {
    int no_icon = 0, no_resource = 0, not_draggable = 0;
    // This loop covers every kind, so adding a kind with a cleared flag changes the expected
    // counts below.
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) {
        no_icon += !ve_has_icon(kind);
        no_resource += !ve_resource(kind);
        not_draggable += !ve_draggable(kind);
        // Every known kind must carry one of the three protection words 32, 48 or 56.
        EXPECT_TRUE(ve_protection(kind) == 32 || ve_protection(kind) == 48 || ve_protection(kind) == 56);
    }
    EXPECT_EQ(no_icon, 2);        // models and surfaces
    EXPECT_EQ(no_resource, 4);    // decals, roads, cameras, tags
    EXPECT_EQ(not_draggable, 5);  // models, surfaces, sounds, vehicles, scripts
}

TEST(EntityKind, ResourceExtensionsIgnoreCase) {
    // Mixed case and a path with a directory still match.
    EXPECT_TRUE(ve_resource_ext(OZMSDK_ENTITY_MODEL, "c:\\data\\Box.MT6"));
    EXPECT_TRUE(ve_resource_ext(OZMSDK_ENTITY_SURFACE, "patch.mt6"));
    EXPECT_TRUE(ve_resource_ext(OZMSDK_ENTITY_PLANT, "tree.pnt"));
    EXPECT_TRUE(ve_resource_ext(OZMSDK_ENTITY_PARTICLES, "smoke.PRT"));
    EXPECT_TRUE(ve_resource_ext(OZMSDK_ENTITY_SOUND, "wind.ssh"));
    // An extension that is shorter ("box.mt") or longer ("box.mt6x") than the kind's is rejected.
    EXPECT_FALSE(ve_resource_ext(OZMSDK_ENTITY_MODEL, "box.mt"));
    EXPECT_FALSE(ve_resource_ext(OZMSDK_ENTITY_MODEL, "box.mt6x"));
    // A name with no dot does not match.
    EXPECT_FALSE(ve_resource_ext(OZMSDK_ENTITY_MODEL, "mt6"));
    // Lights have no extension, so even another kind's extension is rejected.
    EXPECT_FALSE(ve_resource_ext(OZMSDK_ENTITY_LIGHT, "lamp.mt6"));  // no extension of its own
    // Kind 40 has no row, so the answer is false even though the extension is one that models use.
    EXPECT_FALSE(ve_resource_ext(40, "box.mt6"));
}

}  // namespace
