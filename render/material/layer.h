#pragma once
// One scattering behaviour of a material: its parameter blocks, the BRDF it
// builds from them and the accessors through which the BRDF, the media
// stack and the engine read it at a hit. Render workers call every const
// operation at once: they read blocks and sample maps, and write only the
// caller's outputs (and, for apply_bump, the caller's hit record). The
// accessors at a hit read the rows as the last update found them (a render
// updates every layer before it starts), so that no render call looks a
// row up in a block; the others read the blocks as they are.

#include <cstdint>
#include <memory>

#include "render/material/spectrum.h"
#include "ui/pblock/pblocky.h"
#include "ui/pblock/pnotifier.h"

class brdf_c;
class lvx_map_c;
class lvx_thread_c;
class ray_query_c;
struct ray_hit_t;
struct spectrum_value_t;

enum LAYER_TYPE : int32_t {
    LAYER_GROUP = 0,
    LAYER_BASIC = 1,  // also every unknown id or name
    LAYER_EMITTER = 2,
};

// "basic", "emitter", and "group" for every other id.
const char* layer_type_name(int32_t type);
// Case ignored: "emitter", "group", and LAYER_BASIC for any other text
// (null included).
LAYER_TYPE layer_type_from_name(const char* name);

// Block 0 of every kind.
constexpr int32_t LAYER_BLOCK_BLENDING = 0;
enum BLENDING_VALUE : int32_t {
    BLENDING_WEIGHT = 0,  // int percent, 1..100
    BLENDING_MAP = 1,     // scalar weight map
    BLENDING_ALIAS = 2,
    BLENDING_PARENT = 3,
};

class layer_c : public pnotifier_c, public pblocky_c {
public:
    // Only block 0, "blending"; the kind builds its other blocks.
    layer_c();
    ~layer_c() override;

    // Passed on to the listener, when there is one.
    void notify(pblock_c* block, int32_t id) override;
    // The kind's BRDF as its blocks say now; none for groups.
    virtual std::unique_ptr<brdf_c> create_brdf() = 0;

    // Dielectric reflectance (fresnel_dielectric).
    virtual void fresnel(double& out, bool exiting, double ratio, double cosine, bool& total_reflection) const;
    // The colour at 0 degrees blended toward the colour at 90 degrees by the
    // angle of cosine (or the custom Fresnel curve), the coating's colours
    // with coating set.
    virtual void eval_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, spectrum_t& out,
                            float roughness, double cosine, bool coating) const;

    // Accessors at a hit, by the rows of the last update. Where the base
    // does nothing the output keeps whatever it held.
    virtual void get_color(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t&) const {}
    virtual void get_color90(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t&) const {}
    virtual void get_coating_color(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t&) const {}
    virtual void get_coating_color90(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t&) const {}
    virtual void get_transmittance_color(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t&) const {}
    virtual void get_sss_color(lvx_thread_c&, const ray_query_c&, const ray_hit_t&, spectrum_t&) const {}
    // Index of refraction at 589.2 nm.
    virtual double get_ior() const { return 1.0; }
    virtual double get_coating_ior() const { return 1.0; }
    // True with the cut-off angle (degrees) and bending of a custom curve.
    virtual bool get_fresnel_curve(float&, float&) const { return false; }
    virtual float get_coating_thickness(lvx_thread_c&, const ray_query_c&, const ray_hit_t&) const { return 0; }  // nm
    virtual float get_roughness(lvx_thread_c&, const ray_query_c&, const ray_hit_t&) const { return 0; }  // 0..100
    virtual float get_anisotropy(lvx_thread_c&, const ray_query_c&, const ray_hit_t&) const { return 0; }  // 0..1
    virtual float get_anisotropy_rotation(lvx_thread_c&, const ray_query_c&, const ray_hit_t&) const { return 0; }  // degrees
    // Tilts the hit's shading normal by the bump map; may rewrite the
    // tangents and the normal.
    virtual void apply_bump(lvx_thread_c&, const ray_query_c&, ray_hit_t&) const {}
    // Blending weight at the hit in percent: 100 for emitters, else the
    // "Weight" row times the weight map when it is active (as of the last
    // update).
    virtual double get_weight(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit) const;
    // True with the absorption distance in scene units when absorption is on.
    virtual bool get_absorption(double&) const { return false; }
    virtual void get_sss_absorption(double&) const {}  // scene units
    // True with the Abbe number when dispersion is on.
    virtual bool get_abbe(double&) const { return false; }
    virtual bool is_single_sheet() const { return false; }
    // The kind's map slots (the weight map is not one of them).
    virtual int32_t map_count() const = 0;
    virtual lvx_map_c* get_map(int32_t index) const = 0;

    // pblocky_c: the shared type names; update reads the rows again and
    // rebuilds the BRDF.
    const char* type_name(int32_t type) const override { return layer_type_name(type); }
    void update() override;

    std::unique_ptr<brdf_c> brdf;     // none for groups and before the first update
    pnotifier_c* listener = nullptr;  // not owned

protected:
    // A row that a map stands in for at a hit, as an update read it. The
    // map belongs to the row and lives until the row changes, which happens
    // only while no render runs.
    struct mapped_row_t {
        const lvx_map_c* map = nullptr;  // when active
        bool has_color = false;
        spectrum_t color{};  // the colour row's bands
        double value = 0;    // the scalar row's value
    };

    // Reads the rows the accessors at a hit use; update calls it before it
    // builds the BRDF. The kind reads its own after the base's.
    virtual void read_rows();
    // Rows of this layer's blocks by position.
    lvx_map_c* map_row(int32_t block, int32_t value) const;
    const spectrum_value_t* color_row(int32_t block, int32_t value) const;
    // The map row (only when active) and the colour row's 16 bands.
    mapped_row_t read_mapped(int32_t block, int32_t map_value) const;
    mapped_row_t read_color(int32_t block, int32_t color_value, int32_t map_value) const;
    // The map's spectrum at the hit when it is active, else the colour
    // row's bands; out untouched without either.
    static void color_at(const mapped_row_t& row, lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                         spectrum_t& out);
    // The map's scalar value at the hit, when the map row is active.
    static bool scalar_at(const mapped_row_t& row, lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit,
                          float& out);

private:
    mapped_row_t weight_row;  // "Weight" and its map
};
