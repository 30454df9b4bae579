/*
 * Fills the scene's setting blocks through pblock_c::create, each from one tag list. A list starts
 * with PBLOCK_TAG_BEGIN and ends with PBLOCK_TAG_END; PBLOCK_TAG_LABEL starts a row and
 * PBLOCK_TAG_ROW_END closes it. Each parameter is an id, a name, a description and a data type,
 * then tags up to its own PBLOCK_TAG_END: its control, its default and, for sliders, a range of
 * two bounds and a step. The ids are the values the scene reads back, as on(vis_e, kind) does.
 */
#include "rt/world/scene_blocks.h"

#include "render/scene/custom_resolution.h"
#include "rt/world/entity_kind.h"
#include "ui/pblock/pblock.h"

// The labelled row pairs the adaptation check box, on by default, with its slider (25 within 1 ..
// 100).
void create_scene_tonemapping(pblock_c& block) {
    // ISO, Burn and Gamma sliders follow the row unlabelled; Gamma, for one, has default 220,
    // range 100 .. 300 and step 5.
    block.create(
        "tonemapping", "Real-time tonemapping", nullptr,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Adaptation",
         SCENE_USE_ADAPTATION, "Use adaptation", "Use autoexposure", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         SCENE_ADAPTATION, "Adaptation", "Autoexposure delay", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 25, PBLOCK_TAG_RANGE, 1, 100, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         SCENE_ISO, "ISO", "ISO balance", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 10, 1600, PBLOCK_TAG_STEP, 10, PBLOCK_TAG_END,
         SCENE_BURN, "Burn", "Burn value", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 75, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
         SCENE_GAMMA, "Gamma", "Gamma correction", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 220, PBLOCK_TAG_RANGE, 100, 300, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

// Three labelled rows, each a use check box, off by default, beside its sampling slider; the SSAO
// row carries a second check box.
void create_scene_spfx(pblock_c& block) {
    // Sampling defaults and ranges: FSAA 9 in 4 .. 64, DOF 50 in 16 .. 1024, SSAO 100 in 32 ..
    // 2000.
    block.create(
        "spfx", "Special sampling effects (GPU only)", nullptr,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "FSAA",
         SCENE_USE_FSAA, "Use FSAA", "Use FSAA", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         SCENE_FSAA, "FSAA", "FSAA sampling", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 9, PBLOCK_TAG_RANGE, 4, 64, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "DOF",
         SCENE_USE_DOF, "Use DOF", "Use DOF", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         SCENE_DOF, "DOF", "DOF sampling", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 50, PBLOCK_TAG_RANGE, 16, 1024, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "SSAO",
         SCENE_USE_SSAO, "Use SSAO", "Use SSAO", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         SCENE_PUT_SSAO, "Put SSAO", "Put SSAO", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         SCENE_SSAO, "SSAO", "SSAO sampling", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 32, 2000, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
}

// Vignetting starts on at strength 35 of 0 .. 180; bloom starts off at 25 of 1 .. 100.
void create_scene_lens(pblock_c& block) {
    block.create(
        "lens", "Lens aberration control (GPU only)", nullptr,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Vignetting",
         SCENE_USE_VIGNETTING, "Use vignetting", "Use vignetting", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         SCENE_VIGNETTING, "Vignetting", "Vignetting strength", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 35, PBLOCK_TAG_RANGE, 0, 180, PBLOCK_TAG_STEP, 2, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Bloom",
         SCENE_USE_BLOOM, "Use bloom", "Use bloom", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_WIDTH, 24,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         SCENE_BLOOM, "Bloom", "Bloom strength", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 25, PBLOCK_TAG_RANGE, 1, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
}

// A check box on by default; the panels show its units text as its caption.
#define LVX_CAPTIONED_CHECK(id, name, description, caption)                                              \
    id, name, description, PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_UNITS, caption, \
        PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END

// Six feature switches in two unlabelled rows of three, all on by default.
void create_scene_vis_f(pblock_c& block) {
    // Each switch's id is what the scene reads back from vis_f, such as the helpers switch behind
    // render_helper.
    block.create("vis_f", "Visibility by global feature", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  PBLOCK_TAG_LABEL, "",
                  LVX_CAPTIONED_CHECK(SCENE_SHOW_SKYBOX, "Skybox", "Enable skybox", "Skybox"),
                  LVX_CAPTIONED_CHECK(SCENE_SHOW_TERRAIN, "Terrain", "Enable terrain", "Terrain"),
                  LVX_CAPTIONED_CHECK(SCENE_SHOW_FOG, "Fog", "Enable fog", "Fog"),
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "",
                  LVX_CAPTIONED_CHECK(SCENE_SHOW_OCEAN, "Ocean", "Enable ocean", "Ocean"),
                  LVX_CAPTIONED_CHECK(SCENE_SHOW_ENTITIES, "Entities", "Enable entities", "Entities"),
                  LVX_CAPTIONED_CHECK(SCENE_SHOW_HELPERS, "Helpers", "Enable helpers", "Helpers"),
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
}

// Each check box's id is the kind number itself, so on(vis_e, kind) in hit_test reads that kind's
// box.
void create_scene_vis_e(pblock_c& block) {
    // Eight rows of three kinds, each captioned with its kind's name.
#define LVX_KIND(k) LVX_CAPTIONED_CHECK(k, ve_name(k), "Enable entity", ve_name(k))
// A row of kinds k, k + 1 and k + 2; rows from 0 to 21 in steps of three cover kinds 0 .. 23 once
// each.
#define LVX_KIND_ROW(k) PBLOCK_TAG_LABEL, "", LVX_KIND(k), LVX_KIND(k + 1), LVX_KIND(k + 2), PBLOCK_TAG_ROW_END
    // Both macros are undefined right after, so their names stay local to this block.
    block.create("vis_e", "Visibility by entity class", nullptr,
                 {PBLOCK_TAG_BEGIN, LVX_KIND_ROW(0), LVX_KIND_ROW(3), LVX_KIND_ROW(6), LVX_KIND_ROW(9),
                  LVX_KIND_ROW(12), LVX_KIND_ROW(15), LVX_KIND_ROW(18), LVX_KIND_ROW(21), PBLOCK_TAG_END});
#undef LVX_KIND_ROW
#undef LVX_KIND
}

// The 5 after the combo control counts the mode names that follow; default 0 is the first, full
// shading.
void create_scene_shd(pblock_c& block) {
    // The four feature check boxes start on, in two rows of two.
    block.create("shd", "Shading features", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  SCENE_SHD_MODE, "Mode", "Shading mode", PDATA_INT,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 5, "Full shading mode", "Decal-only mode",
                      "UV-Grid mode", "Stretch-Heat mode", "Radmap-only mode", PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
                  PBLOCK_TAG_LABEL, "",
                  LVX_CAPTIONED_CHECK(SCENE_SHD_ENV, "Env", "Use the environment", "Environment"),
                  LVX_CAPTIONED_CHECK(SCENE_SHD_SUN, "Sun", "Use the Sun", "Sun"),
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_LABEL, "",
                  LVX_CAPTIONED_CHECK(SCENE_SHD_LIGHTS, "Lights", "Use the dynamic lights", "Dynamic Lights"),
                  LVX_CAPTIONED_CHECK(SCENE_SHD_RADMAPS, "Radmaps", "Use the radmaps", "Radiance maps"),
                  PBLOCK_TAG_ROW_END,
                  PBLOCK_TAG_END});
}

#undef LVX_CAPTIONED_CHECK

// A single resolution parameter of custom type, whose control is the custom_resolution object
// given by address.
void create_scene_lvx(pblock_c& block) {
    block.create("lvx", "LUMIVEXON output properties", nullptr,
                 {PBLOCK_TAG_BEGIN,
                  SCENE_LVX_RESOLUTION, "Resolution", "Render resolution", PDATA_CUSTOM,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1, PBLOCK_TAG_CUSTOM, &custom_resolution, 0, PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}
