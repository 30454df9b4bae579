#pragma once
// Everything that turns the linear colour of a developed frame into display
// values: per settings set a tone, a film post-processing and a lens block
// with the constants prepared from them, the light-blending state with its
// keyframes, and the two overlay switches. Every scene owns one.

#include <cstdint>
#include <cstdio>

#include "foundation/list.h"
#include "render/frame/tonemap_keyframe.h"
#include "ui/pblock/pblock.h"

class inic_group_c;

// Values of the "Operator" row.
enum TONEMAP_OPERATOR : int32_t {
    TONEMAP_FAUX_COLOR = 0,
    TONEMAP_LINEAR = 1,
    TONEMAP_BURN = 2,
};

// Values of the "tone" blocks.
enum TONE_VALUE : int32_t {
    TONE_OPERATOR = 0,
    TONE_ISO_FILM = 1,
    TONE_BURN = 2,
    TONE_GAMMA = 3,
    TONE_BRIGHTNESS = 4,
    TONE_CONTRAST = 5,
};

// Values of the "post" blocks.
enum POST_VALUE : int32_t {
    POST_RED = 0,
    POST_GREEN = 1,
    POST_BLUE = 2,
    POST_SATURATION = 3,
    POST_KELVIN = 4,
    POST_DENSITY = 5,
};

// Values of the "lens" blocks; bloom, glare and the diaphragm maps belong
// to the glare and bloom pass.
enum TONEMAP_LENS_VALUE : int32_t {
    TONEMAP_LENS_USE_VIGNETTING = 0,
    TONEMAP_LENS_VIGNETTING = 1,  // horizontal angle of view in degrees
    TONEMAP_LENS_USE_BLOOM = 2,
    TONEMAP_LENS_BLOOM = 3,
    TONEMAP_LENS_USE_GLARE = 4,
    TONEMAP_LENS_GLARE = 5,
    TONEMAP_LENS_GLARE_AB = 6,
    TONEMAP_LENS_APERTURE = 7,  // scalar map
    TONEMAP_LENS_OBSTACLE = 8,  // scalar map
};

// Luminance of the renderer's RGB.
inline float tonemap_luminance(const float c[3]) { return 0.256193f * c[0] + 0.678188f * c[1] + 0.065619f * c[2]; }

// What map_pixel needs of one set, worked out once by prepare_set so a
// pixel costs no more than its three gamma powers.
struct tonemap_constants_t {
    float exposure = 0;   // "ISO film" / 100
    float burn = 0;       // "Burn" / 100
    float gamma = 0;      // "Gamma" / 100
    float inv_gamma = 0;  // 1 / gamma
    float brightness_offset[3] = {};
    float contrast_factor = 0;
    float level_factor[3] = {};
    float saturation_factor = 0;
    float vignetting_k = 0;
    float tint[3] = {};  // the colour-temperature weights of kelvin and density
    bool color_correction = false;
    // The rows as read; vignetting is 0 when "Use vignetting" is off.
    int32_t tone_operator = 0;
    int32_t contrast = 0;
    int32_t kelvin = 0;
    int32_t density = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t saturation = 0;
    int32_t brightness = 0;
    int32_t vignetting = 0;
};

class tonemap_c {
public:
    // Every block at its defaults and both sets prepared; no keyframes.
    tonemap_c();
    tonemap_c(const tonemap_c&) = delete;
    tonemap_c& operator=(const tonemap_c&) = delete;
    virtual ~tonemap_c();

    // Recomputes the constants of set s from its blocks. Call it after any
    // change of those blocks and before map_pixel uses s; never while a
    // develop reads s.
    void prepare_set(TONEMAP_SET s);
    // Maps one linear RGB colour at pixel (x, y) of a width x height image
    // to display values in [0, 1], in place; with apply false it is only
    // clamped. Reads only the prepared constants: safe from many threads.
    void map_pixel(float color[3], TONEMAP_SET s, int32_t x, int32_t y, int32_t width, int32_t height,
                   bool apply) const;

    // Copies tone, post and lens block and the blending state of one set
    // into the other; constants are left for the next prepare_set.
    void copy_set(TONEMAP_SET from, TONEMAP_SET to);
    // Set s of source (tone, post and lens block, the blending state) and
    // the overlay switches, so that a develop on another thread can read a
    // copy while the source is being edited; maps are cloned, constants
    // left for the next prepare_set.
    void copy_set_from(const tonemap_c& source, TONEMAP_SET s);
    // The camera's film sensitivity into the "ISO film" row of both sets,
    // each row's control refreshed.
    void set_film_iso(int32_t iso);

    // The tonemap groups at the file's position: both sets' blocks, the
    // keyframes, the overlay switches.
    bool write_group(std::FILE* file) const;
    // Reads the tonemap groups of a scene or tonemapping file. Keyframes
    // the group does not name stay; a frame-0 keyframe always exists
    // afterwards; set 1 ends copied into set 0. Constants are not prepared.
    bool read_group(const inic_group_c& group);

    // The keyframe of the frame, made and appended when the list has none.
    tonemap_keyframe_c* find_or_create_keyframe(int32_t frame);
    // The first keyframe of the frame; null when there is none.
    tonemap_keyframe_c* find_keyframe(int32_t frame) const;
    // The current blending state stored into the keyframe of the frame
    // (made when missing), with a thumbnail of image.
    tonemap_keyframe_c* store_keyframe(int32_t frame, const img_c& image);
    // Deletes the first keyframe of the frame, if any.
    void remove_keyframe(int32_t frame);
    // The smallest and largest keyframe frame and the frames between them,
    // both ends included; 0 for an empty list.
    int64_t keyframe_range(int32_t& first, int32_t& last) const;
    // Every keyframe's blending layer labels become the current state's.
    void propagate_labels();
    void clear_keyframes();
    // The source's keyframes in place of these, in its order: each one's
    // frame and both sets' blocks, not its thumbnail.
    void copy_keyframes_from(const tonemap_c& source);
    // Eases the blending set of the current state between the keyframes
    // around the frame, with the transition curves. The controls showing
    // the state are the caller's to refresh.
    void evaluate_keyframes(int32_t frame);
    static tonemap_keyframe_c* keyframe_at(const list_node_t* node);

    list_c keyframes{int32_t(sizeof(tonemap_keyframe_c*))};  // owned, in creation order
    bool histogram = false;
    bool infotag = false;
    pblock_c tone[tonemap_set_count];
    pblock_c post[tonemap_set_count];
    pblock_c lens[tonemap_set_count];
    tonemap_constants_t prepared[tonemap_set_count];
    tonemap_keyframe_c current{0};  // the blending state in use; never in the list
};
