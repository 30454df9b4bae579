/*
 * Sets up the sky's parameter blocks and turns them into the sun, moon and sky-model state. The
 * constructor creates the preview image, fills seven blocks with rows, defaults and ranges, sets
 * frame 0 and runs update, so a new sky starts with complete outputs. Most rows name this object
 * as their listener; notify only forwards a change to the external listener, and nothing is
 * recomputed until update or set_frame runs. update computes positions first, then stores
 * turbidity and aerosol from the gas block, and only then calls the daylight-basis, sky-model,
 * moon and sun steps.
 */
#include "render/scene/sky.h"

#include "foundation/image/img_format.h"

namespace {

// Side in pixels of the square preview image.
constexpr int32_t preview_size = 204;

}  // namespace

lvx_sky_c::lvx_sky_c() {
    // Created before the blocks and before update, so the preview image exists from the start.
    preview.create(preview_size, preview_size, OZMSDK_IMG_FORMAT_RGB8);
    create_blocks();
    frame = 0;
    // create_blocks must already have run, because update reads the gas rows.
    update();
}

void lvx_sky_c::create_blocks() {
    // This object viewed as its pnotifier_c base. With two bases, that subobject's address can
    // differ from this, so the listener tags below carry the converted pointer.
    pnotifier_c* sky = this;
    // Location rows: latitude degrees -89 to 89, longitude degrees -179 to 179, minutes 0 to 59
    // for both, and heading -180 to 180. Rows that carry the listener tag report their changes to
    // notify.
    blocks[SKY_BLOCK_EARTH].create(
        "earth", "Earth", this,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Latitude",
         SKY_LATDEG, "Latdeg", "Geographical latitude degrees", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, -40, PBLOCK_TAG_RANGE, -89, 89, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "deg",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_LATMIN, "Latmin", "Geographical latitude minutes", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 26, PBLOCK_TAG_RANGE, 0, 59, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "min",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Longitude",
         SKY_LNGDEG, "Lngdeg", "Geographical longitude degrees", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, -3, PBLOCK_TAG_RANGE, -179, 179, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "deg",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_LNGMIN, "Lngmin", "Geographical longitude minutes", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 42, PBLOCK_TAG_RANGE, 0, 59, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "min",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         SKY_HEADING, "Heading", "Coordinates heading", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -180, 180, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "deg",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Date, time and light rows. The day may range from 1 to 31 whatever the month, GMT runs from
    // -12 to 12, and clarity from -25 to 50. The Use and Blending rows carry no listener tag;
    // Blending is a ten-entry combo defaulting to the first layer.
    blocks[SKY_BLOCK_SUN].create(
        "sun", "Sun", this,
        {PBLOCK_TAG_BEGIN,
         SKY_SUN_USE, "Use", "Use Sun", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_LABEL, "Date",
         SKY_YEAR, "Year", "Year", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 2008, PBLOCK_TAG_RANGE, 1971, 2050, PBLOCK_TAG_STEP, 1,
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_MONTH, "Month", "Month", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 8, PBLOCK_TAG_RANGE, 1, 12, PBLOCK_TAG_STEP, 1,
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_DAY, "Day", "Day", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 21, PBLOCK_TAG_RANGE, 1, 31, PBLOCK_TAG_STEP, 1,
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_LABEL, "Time",
         SKY_GMT, "GMT", "GMT", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 1, PBLOCK_TAG_RANGE, -12, 12, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "GMT",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_HOUR, "Hour", "Hour", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 14, PBLOCK_TAG_RANGE, 0, 23, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "h",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_MINUTE, "Minute", "Minute", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 30, PBLOCK_TAG_RANGE, 0, 59, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "m",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         SKY_SUN_CLARITY, "Clarity", "Sun clarity factor", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -25, 50, PBLOCK_TAG_STEP, 1,
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_BLENDING, "Blending", "Sun layer blending", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_COMBO, -1, 10, "Layer #0", "Layer #1", "Layer #2", "Layer #3",
                 "Layer #4", "Layer #5", "Layer #6", "Layer #7", "Layer #8", "Layer #9",
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Unlike the sun's Use row, the moon's has a listener, and it defaults to off.
    blocks[SKY_BLOCK_MOON].create(
        "moon", "Moon", this,
        {PBLOCK_TAG_BEGIN,
         SKY_MOON_USE, "Use", "Use moon", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_MOON_CLARITY, "Clarity", "Moon clarity factor", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_RANGE, -25, 50, PBLOCK_TAG_STEP, 1,
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Stored as integers ten times the model values: turbidity 20 to 100 and aerosol 0 to 30,
    // divided by 10 in update.
    blocks[SKY_BLOCK_GAS].create(
        "gas", "Gas configuration", this,
        {PBLOCK_TAG_BEGIN,
         SKY_TURBIDITY, "Turbidity", "Atmosphere turbidity", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 30, PBLOCK_TAG_RANGE, 20, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "%",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_AEROSOL, "Aerosol", "Atmosphere aerosol", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 20, PBLOCK_TAG_RANGE, 0, 30, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_UNITS, "%",
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // Exposure runs from 10 to 800 in steps of 10; the preview quality row (1 to 5, default 5) has
    // no listener.
    blocks[SKY_BLOCK_PREVIEW].create(
        "preview", "Preview quality", this,
        {PBLOCK_TAG_BEGIN,
         SKY_EXPOSURE, "Exposure", "Preview exposure", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 10, 800, PBLOCK_TAG_STEP, 10,
             PBLOCK_TAG_LISTENER, sky, PBLOCK_TAG_END,
         SKY_PREVIEW_QUALITY, "Preview", "Preview quality", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SLIDER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 5, PBLOCK_TAG_RANGE, 1, 5, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
    // The only float row: a timestep from 0.01 to 60 minutes, default 5, with a check that enables
    // it. Neither row has a listener.
    blocks[SKY_BLOCK_ANIMATION].create(
        "animation", "Full day-cycle animation", this,
        {PBLOCK_TAG_BEGIN,
         PBLOCK_TAG_LABEL, "Timestep",
         SKY_USE_TIMESTEP, "Use timestep", "Use animation timestep", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_CHECK, -1, PBLOCK_TAG_DEFAULT, 0, PBLOCK_TAG_WIDTH, 18, PBLOCK_TAG_END,
         SKY_TIMESTEP, "Timestep", "Animation timestep", PDATA_FLOAT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_SPINNER, -1, PBLOCK_CTRL_EDIT, -1,
             PBLOCK_TAG_DEFAULT, 5.0, PBLOCK_TAG_RANGE, 0.01, 60.0, PBLOCK_TAG_UNITS, "min", PBLOCK_TAG_END,
         PBLOCK_TAG_ROW_END,
         PBLOCK_TAG_END});
    // Preview camera rows use text controls and carry no listener tag: pan 0 to 360, tilt 1 to 89,
    // zoom 0 to 100.
    blocks[SKY_BLOCK_CAMERA].create(
        "camera", "Preview camera", this,
        {PBLOCK_TAG_BEGIN,
         SKY_PAN, "Pan", "Preview camera pan", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1,
             PBLOCK_TAG_DEFAULT, 100, PBLOCK_TAG_RANGE, 0, 360, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         SKY_TILT, "Tilt", "Preview camera tilt", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1,
             PBLOCK_TAG_DEFAULT, 15, PBLOCK_TAG_RANGE, 1, 89, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         SKY_ZOOM, "Zoom", "Preview camera zoom", PDATA_INT,
             PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1,
             PBLOCK_TAG_DEFAULT, 25, PBLOCK_TAG_RANGE, 0, 100, PBLOCK_TAG_STEP, 1, PBLOCK_TAG_END,
         PBLOCK_TAG_END});
}

void lvx_sky_c::notify(pblock_c* block, int32_t id) {
    // With no listener set, the change is dropped; the sky's outputs stay as they were either way.
    if (listener) listener->notify(block, id);
}

void lvx_sky_c::set_frame(int32_t new_frame) {
    // The frame is stored before update, so the recomputation uses the new frame.
    frame = new_frame;
    update();
}

void lvx_sky_c::update() {
    update_positions();
    // Files are read unclamped; a turbidity below the sky model's range
    // sends the horizon's radiance to infinity.
    const pblock_c& gas = blocks[SKY_BLOCK_GAS];
    // The division is done in float, then widened: the default 30 gives 3.0, and the 20 to 100
    // range maps to 2.0 to 10.0. Uneven tenths keep float rounding.
    turbidity = double(float(gas.limited_int(SKY_TURBIDITY)) / 10.0f);
    // The aerosol range 0 to 30 becomes 0 to 3.0; the default 20 gives 2.0.
    aerosol = double(float(gas.limited_int(SKY_AEROSOL)) / 10.0f);
    build_daylight_basis();
    update_sky_model();
    update_moon_light();
    update_sun_light();
}
