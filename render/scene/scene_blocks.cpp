// The render settings: the kernels' blocks and the scene's eight blocks.

#include "render/material/map.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_resolution.h"
#include "render/scene/custom_sky.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/scene.h"
#include "render/scene/scene_explorers.h"

// constinit makes every pointer start null before any dynamic initializer runs. create_blocks
// reads export_path, output_dsi and output_rgb into the path rows, so they must be set before a
// scene builds its blocks.
constinit lvx_scene_explorers_t lvx_scene_explorers;

namespace {

// The environment, background and reflection blocks differ only in their
// words and their sixth row, which the reflection block lacks.
enum MAPPING_KIND { MAPPING_ENVIRONMENT, MAPPING_BACKGROUND, MAPPING_REFLECTION };

// One row of wording per MAPPING_KIND. define_mapping_block indexes mapping_words by the enum
// value, so the table's row order must follow the enum's order.
struct mapping_words_t {
    // The block's own name and description, passed as the first two arguments of pblock_c::create.
    const char* name;
    const char* description;
    // The long descriptions of the use, color, map, angle and power rows; their short names are
    // fixed in the tag list.
    const char* use;
    const char* color;
    const char* map;
    const char* angle;
    const char* power;
    // The sixth row, a two-entry list; an id of PBLOCK_TAG_END ends the
    // block before it.
    int32_t last_id;
    // Short name and description of the sixth row; both are null in the reflection row, whose id
    // is PBLOCK_TAG_END.
    const char* last_name;
    const char* last_description;
    // The two combo entries; the count 2 is written into the tag list itself, so a third entry
    // would also need that count changed.
    const char* last_entries[2];
    // Index into last_entries chosen by default: environment starts on "Importance Sampling" (1),
    // background on "Spherical mapping" (0).
    int32_t last_default;
    // Passed as the sixth row's PBLOCK_TAG_MASK. The other five rows always use 1, while here
    // environment gives 0 and background 1.
    int32_t last_mask;
};

// Example: MAPPING_BACKGROUND is 1 and picks the second row, giving a block named "background"
// whose sixth row is a "Mapping" combo defaulting to entry 0.
constexpr mapping_words_t mapping_words[] = {
    {"environment", "Environment mapping", "Use environment", "Environment color", "Environment map",
     "Environment angle", "Environment power",
     MAPPING_IBL, "IBL", "Image-Based Lighting", {"Environment only", "Importance Sampling"}, 1, 0},
    {"background", "Background mapping", "Use background", "Background color", "Background map",
     "Background angle", "Background power",
     MAPPING_MAPPING, "Mapping", "Mapping mode", {"Spherical mapping", "Screen mapping"}, 0, 1},
    {"reflection", "Reflection mapping", "Use reflection", "Reflection color", "Reflection map",
     "Reflection angle", "Reflection power",
     PBLOCK_TAG_END, nullptr, nullptr, {nullptr, nullptr}, 0, 0},
};

// Builds one of the three mapping blocks from a single shared tag list. Each parameter runs from
// its id through its control and option tags to a PBLOCK_TAG_END, and the list closes with a final
// PBLOCK_TAG_END. The scene is the block's owner and, through listener, the notifier of the sixth
// row only.
void define_mapping_block(pblock_c& block, MAPPING_KIND kind, lvx_scene_c* scene) {
    // kind is used unchecked as an index, so it must be one of the three enum values.
    const mapping_words_t& w = mapping_words[kind];
    // The conversion to the pnotifier_c base happens before the pointer enters the mixed tag list.
    // The list therefore holds the base subobject's address, which can differ from the scene's own
    // when pnotifier_c is not its first base.
    pnotifier_c* listener = scene;
    // The color row hands custom_spectrum the kind SPECTRUM_KIND_WHITE, and the map row hands
    // custom_map MAP_KIND_COLOR. Angle is an integer from -180 to 180 in steps of 5, starting at
    // 0. Power is a float from 0.01 to 10000000 in steps of 25, starting at 100. Only the last row
    // carries PBLOCK_TAG_LISTENER.
    block.create(
        w.name, w.description, scene,
        {PBLOCK_TAG_BEGIN,
         MAPPING_USE, "Use", w.use, PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_MASK, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Color",
         MAPPING_COLOR, "Color", w.color, PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_spectrum, SPECTRUM_KIND_WHITE, PBLOCK_TAG_WIDTH, 70, PBLOCK_TAG_MASK, 1,
             PBLOCK_TAG_END,
         MAPPING_MAP, "Map", w.map, PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_map, MAP_KIND_COLOR, PBLOCK_TAG_MASK, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         MAPPING_ANGLE, "Angle", w.angle, PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -180, 180, PBLOCK_TAG_STEP, 5, PBLOCK_TAG_UNITS, "deg",
             PBLOCK_TAG_MASK, 1, PBLOCK_TAG_END,
         MAPPING_POWER, "Power", w.power, PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.01, 10000000.0, PBLOCK_TAG_STEP, 25.0,
             PBLOCK_TAG_UNITS, "% sky", PBLOCK_TAG_MASK, 1, PBLOCK_TAG_END,
         w.last_id, w.last_name, w.last_description, PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, w.last_entries[0], w.last_entries[1],
             PBLOCK_TAG_DEFAULT, w.last_default, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_MASK, w.last_mask,
             PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

}  // namespace

// Builds the block named "unbiased" for the given owner, which is passed through untouched as a
// void pointer. The time limit is split into three spinners (hours 0–1000, minutes 0–59, seconds
// 0–59) whose defaults read 1 h 30 m 0 s. Both the time and pass limits start disabled, because
// their check rows default to 0. The pass limit runs from 1 to 5000 with a default of 5. The paths
// combo has four entries and starts on "Full render".
void define_unbiased_block(pblock_c& block, void* owner) {
    block.create(
        "unbiased", "Kernel configuration", owner,
        {PBLOCK_TAG_BEGIN,
         UNBIASED_PATHS, "Paths", "Light paths", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 4, "Full render", "Emitters layer", "Direct layer", "Indirect layer",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Max time",
         UNBIASED_USE_MAX_TIME, "Use max time", "Use allowed render time", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         UNBIASED_HOURS, "Hours", "Allowed render hours", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_RANGE, 0, 1000, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "h",
             PBLOCK_TAG_END,
         UNBIASED_MINUTES, "Minutes", "Allowed render minutes", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 30, PBLOCK_TAG_RANGE, 0, 59, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "m",
             PBLOCK_TAG_END,
         UNBIASED_SECONDS, "Seconds", "Allowed render seconds", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, 0, 59, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "s",
             PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Max passes",
         UNBIASED_USE_MAX_PASSES, "Use max passes", "Use allowed render passes", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         UNBIASED_MAX_PASSES, "Max passes", "Allowed render passes", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 5, PBLOCK_TAG_RANGE, 1, 5000, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
}

// Builds the "toon" block for the given owner. This kernel's pass limit also starts disabled but
// defaults to 20 passes within 1–5000. Shading, shadows, outline and ink all start on. Both stroke
// widths are 0.1–10 mm with a default of 2. The Z threshold is 0.1–500 mm with a default of 50,
// and the N threshold is 1–70 with a default of 30. Levels defaults to its own upper bound of 255
// within 3–255. The float spinners here give no PBLOCK_TAG_STEP.
void define_toon_block(pblock_c& block, void* owner) {
    block.create(
        "toon", "Kernel configuration", owner,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Max passes",
         TOON_KERNEL_USE_MAX_PASSES, "Use max passes", "Use allowed render passes", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         TOON_KERNEL_MAX_PASSES, "Max passes", "Allowed render passes", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 20, PBLOCK_TAG_RANGE, 1, 5000, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Lighting",
         TOON_KERNEL_SHADING, "Shading", "Sun shading", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_UNITS, "Sun shading", PBLOCK_TAG_END,
         TOON_KERNEL_SHADOWS, "Shadows", "Sun shadows", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_UNITS, "Sun shadows", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Outline",
         TOON_KERNEL_OUTLINE, "Outline", "Use outline", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         TOON_KERNEL_STROKE1, "Stroke1", "Inner stroke width", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2.0, PBLOCK_TAG_RANGE, 0.1, 10.0, PBLOCK_TAG_UNITS, "mm", PBLOCK_TAG_END,
         TOON_KERNEL_STROKE2, "Stroke2", "Outer stroke width", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2.0, PBLOCK_TAG_RANGE, 0.1, 10.0, PBLOCK_TAG_UNITS, "mm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Threshold",
         TOON_KERNEL_Z, "Z", "Z threshold", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 50.0, PBLOCK_TAG_RANGE, 0.1, 500.0, PBLOCK_TAG_UNITS, "mm", PBLOCK_TAG_WIDTH, 103,
             PBLOCK_TAG_END,
         // The unit is a degree sign in the Windows-1252 code page.
         TOON_KERNEL_N, "N", "N threshold", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 30.0, PBLOCK_TAG_RANGE, 1.0, 70.0, PBLOCK_TAG_UNITS, "\xBA", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Ink",
         TOON_KERNEL_INK, "Ink", "Use ink", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         TOON_KERNEL_LEVELS, "Levels", "Cel levels", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 255, PBLOCK_TAG_RANGE, 3, 255, PBLOCK_TAG_UNITS, "levels", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
}

// Builds the scene's eight blocks, each owned by this scene: export, output, render, sky, the
// three mapping blocks and ozm. The explorer pointers are read into the path rows at this moment.
// Rows that name the scene as listener are the export flag, the render kernel, and the environment
// and background sixth rows.
void lvx_scene_c::create_blocks() {
    // Taken as the pnotifier_c base before entering the tag lists, for the same pointer-adjustment
    // reason as in define_mapping_block.
    pnotifier_c* listener = this;
    // Mode has three entries and defaults to 2, the export, open and render entry. Path is a save
    // picker with an edit box, using the export_path explorer and a wide-string dialog title.
    // Scale runs from 0.001 to 1000 in steps of 0.1, shown against ":1". The flag row also
    // notifies the scene, and load reads this flag after loading the blocks and hands it to every
    // frame it reads.
    export_block.create(
        "export", "Export configuration", this,
        {PBLOCK_TAG_BEGIN,
         EXPORT_MODE, "Mode", "Exportation mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                 "EXPORT scene only", "EXPORT + OPEN scene", "EXPORT + OPEN + RENDER scene",
             PBLOCK_TAG_DEFAULT, 2, PBLOCK_TAG_END,
         EXPORT_PATH, "Path", "Output path", PDATA_STRING,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_SAVE, -1, PBLOCK_CTRL_EDIT, -1, lvx_scene_explorers.export_path,
                 L"Select an output .LVX scene",
             PBLOCK_TAG_DEFAULT, "c:\\quorvane\\lumivexon\\output\\scene.lvx", PBLOCK_TAG_END,
         EXPORT_SCALE, "Scale", "World scale", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1.0, PBLOCK_TAG_RANGE, 0.001, 1000.0, PBLOCK_TAG_STEP, 0.1, PBLOCK_TAG_UNITS, ":1",
             PBLOCK_TAG_END,
         EXPORT_FLAG, "Flag", "Render flag", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3,
                 "Classic render or animation", "Incremental animation", "OZM Virtual Reality data (DISABLED)",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Framerate runs from 1 to 250 with a default of 25. The resolution row gives
    // custom_resolution 0 as its argument; load later casts this row's custom data to
    // lvx_resolution_c and warns with its read_problem. Each output path row carries
    // PBLOCK_TAG_LINK with the id of the check row just before it, pairing the DSI path with its
    // "Use DSI" check and the RGB path with its "Use RGB" check. Both checks start off.
    output_block.create(
        "output", "Output configuration", this,
        {PBLOCK_TAG_BEGIN,
         OUTPUT_ANIMATION, "Animation", "Animation mode", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 3, "Single frame", "Full animation range", "Type frame sequence",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         OUTPUT_SEQUENCE, "Sequence", "Sequence of frames", PDATA_STRING, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, "1,3,5-12", PBLOCK_TAG_END,
         OUTPUT_FRAMERATE, "Framerate", "Frames per second", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 25, PBLOCK_TAG_RANGE, 1, 250, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "FPS",
             PBLOCK_TAG_END,
         OUTPUT_RESOLUTION, "Resolution", "Render resolution", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_resolution, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Output DSI",
         OUTPUT_USE_DSI, "Use DSI", "Use the output DSI pathname", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         OUTPUT_DSI, "Output DSI", "Output DSI full pathname", PDATA_STRING,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_SAVE, -1, PBLOCK_CTRL_EDIT, -1, lvx_scene_explorers.output_dsi,
                 L"Select an output frame buffer file",
             PBLOCK_TAG_DEFAULT, "c:\\quorvane\\lumivexon\\output\\output.dsi", PBLOCK_TAG_LINK, OUTPUT_USE_DSI,
             PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Output RGB",
         OUTPUT_USE_RGB, "Use RGB", "Use the output RGB pathname", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         OUTPUT_RGB, "Output RGB", "Output RGB full pathname", PDATA_STRING,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_SAVE, -1, PBLOCK_CTRL_EDIT, -1, lvx_scene_explorers.output_rgb,
                 L"Select an output image file",
             PBLOCK_TAG_DEFAULT, "c:\\quorvane\\lumivexon\\output\\output.tga", PBLOCK_TAG_LINK, OUTPUT_USE_RGB,
             PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // CPU threads run from 1 to 64 with a default of 2. The kernel combo has two entries, starts
    // at 0 and notifies the scene. Each channel check shows its caption through PBLOCK_TAG_UNITS,
    // and only Color starts on. Every distance spinner covers 0–100000 cm; the far defaults are
    // 500 for depth and VO and 100 for velocity and AO. The seed is an edit-only row from 0 to
    // 1000000 with a default of 12345, and it starts off.
    render_block.create(
        "render", "Render configuration", this,
        {PBLOCK_TAG_BEGIN,
         RENDER_CPU_THREADS, "CPU threads", "Concurrent render threads", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2, PBLOCK_TAG_RANGE, 1, 64, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         RENDER_KERNEL, "Kernel", "LUMIVEXON render kernel", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 2, "LUMIVEXON - LVXTech1 Core", "LUMIVEXON - Toon Core",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, listener, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Channels",
         RENDER_COLOR, "Color", "Color layer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_UNITS, "Color", PBLOCK_TAG_END,
         RENDER_ALPHA, "Alpha", "Alpha channel", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Alpha", PBLOCK_TAG_END,
         RENDER_NORMALS, "Normals", "Normals buffer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Norml", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Channels",
         RENDER_OBJECT_ID, "Object ID", "Object ID buffer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Obj ID", PBLOCK_TAG_END,
         RENDER_MATERIAL_ID, "Material ID", "Material ID buffer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Mtl ID", PBLOCK_TAG_END,
         RENDER_MATTE, "Matte", "Matte/Shadows buffer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Matte", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Channels",
         RENDER_DEPTH, "Depth", "Depth buffer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Z", PBLOCK_TAG_WIDTH, 44, PBLOCK_TAG_END,
         RENDER_D_NEAR, "D Near", "D Near distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_WIDTH, 61,
             PBLOCK_TAG_END,
         RENDER_D_FAR, "D Far", "D Far distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 500.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Channels",
         RENDER_MASK, "Mask", "Mask buffer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Msk", PBLOCK_TAG_WIDTH, 44, PBLOCK_TAG_END,
         RENDER_VO_NEAR, "VO Near", "VO Near distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_WIDTH, 61,
             PBLOCK_TAG_END,
         RENDER_VO_FAR, "VO Far", "VO Far distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 500.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Channels",
         RENDER_VELOCITY, "Velocity", "Velocity buffer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "Vel", PBLOCK_TAG_WIDTH, 44, PBLOCK_TAG_END,
         RENDER_V_FAR, "V Far", "V Far distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Channels",
         RENDER_AO, "AO", "AO layer", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_UNITS, "AO", PBLOCK_TAG_WIDTH, 44, PBLOCK_TAG_END,
         RENDER_AO_FAR, "AO Far", "AO Far distance", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100.0, PBLOCK_TAG_RANGE, 0.0, 100000.0, PBLOCK_TAG_UNITS, "cm", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "QRN Seed",
         RENDER_USE_SEED, "Use seed", "Use a fixed seed", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         RENDER_SEED, "Seed", "QRN Seed number", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 12345, PBLOCK_TAG_RANGE, 0, 1000000, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // The sky starts enabled. In the custom-argument slot, where the other custom rows pass a kind
    // or 0, custom_sky receives this scene's address cast to intptr_t.
    sky_block.create(
        "sky", "Physical sky", this,
        {PBLOCK_TAG_BEGIN,
         SCENE_SKY_USE, "Use", "Use physical sky", PDATA_INT, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_MASK, 1, PBLOCK_TAG_END,
         SCENE_SKY_DOME, "Dome", "Physical sky dome", PDATA_CUSTOM, PBLOCK_TAG_CTRL, PBLOCK_CTRL_CUSTOM, -1,
             PBLOCK_TAG_CUSTOM, &custom_sky, reinterpret_cast<intptr_t>(this), PBLOCK_TAG_MASK, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // The three mapping blocks differ only in their row of mapping_words. The reflection block
    // stops after the power row.
    define_mapping_block(environment_block, MAPPING_ENVIRONMENT, this);
    define_mapping_block(background_block, MAPPING_BACKGROUND, this);
    define_mapping_block(reflection_block, MAPPING_REFLECTION, this);
    // Sampling density is a float from 0.1 to 1000 in steps of 1, with a default of 10. The
    // reference size combo defaults to index 1, which is "256 x 256".
    ozm_block.create(
        "ozm", "OZM configuration", this,
        {PBLOCK_TAG_BEGIN,
         SCENE_OZM_SAMPLING_DENSITY, "Sampling density", "Sampling density", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 10.0, PBLOCK_TAG_RANGE, 0.1, 1000.0, PBLOCK_TAG_STEP, 1.0,
             PBLOCK_TAG_UNITS, "s/dm^2", PBLOCK_TAG_END,
         SCENE_OZM_REFERENCE_SIZE, "Reference size", "Reference size", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 4, "128 x 128", "256 x 256", "512 x 512", "1024 x 1024",
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}
