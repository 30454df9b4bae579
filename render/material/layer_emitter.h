#pragma once
// A light source layer: a colour (or colour map) and a power.

#include <cstdint>

#include "render/material/layer.h"

enum EMITTER_BLOCK : int32_t {
    EMITTER_BLOCK_COLOR = 1,
    EMITTER_BLOCK_EMISSION = 2,
};
enum EMITTER_COLOR_VALUE : int32_t { EMITTER_COLOR = 0, EMITTER_MAP = 1 };
enum EMISSION_VALUE : int32_t {
    EMISSION_UNITS = 0,       // 0 "Watt / m^2", 1 "Watt"
    EMISSION_MULTIPLIER = 1,  // x1 .. x1000
    EMISSION_INTENSITY = 2,
    EMISSION_EFFICACY = 3,    // percent of 683 lm/W
};

class layer_emitter_c : public layer_c {
public:
    layer_emitter_c();

    int32_t block_count() const override { return 3; }
    int32_t type_id() const override { return LAYER_EMITTER; }
    std::unique_ptr<brdf_c> create_brdf() override;
    // "Map" when active, else "Color".
    void get_color(lvx_thread_c& thread, const ray_query_c& tree, const ray_hit_t& hit, spectrum_t& out) const override;
    int32_t map_count() const override { return 1; }
    lvx_map_c* get_map(int32_t index) const override;  // the colour map for any index

    // Intensity x 10^multiplier x efficacy x 0.004, the multiplier kept in 0..3.
    double power() const;

protected:
    void read_rows() override;

private:
    mapped_row_t color;  // as of the last update
};
