#pragma once
// Charts of the radiance map and their packing: every chart (a connected
// group of a mesh's triangles) gets a rectangle of the N x N atlas, all at
// the largest common scale found by bisection.

#include <cstdint>
#include <memory>
#include <vector>

#include "rt/math/vec.h"

class ozm_entity_model_mesh_c;

struct rad_component_t {
    ozm_entity_model_mesh_c* mesh = nullptr;
    std::vector<int32_t> triangles;
    ozmsdk_vec2_c uv_min{0}, uv_max{0};  // box of the first UVs
    float world_area = 0;                // in space
    float uv_area = 0;                   // in the first UVs
    int32_t trial[4] = {};               // left, top, right, bottom at the scale being tried
    int32_t final[4] = {};               // at the last scale at which every chart fitted
};

// A guillotine packer of an S x S square: each insertion splits a free
// leaf into the rectangle's column or row and the rest.
class ozm_bin_packing_c {
public:
    ozm_bin_packing_c(int32_t size, int32_t padding);

    // Room for w x h plus the padding on every side; the rectangle without
    // the padding. False when nothing is free enough, or for a negative size.
    bool insert(int32_t w, int32_t h, int32_t out[4]);
    // Makes the whole square one free leaf again.
    void reset();

private:
    struct node_t {
        int32_t rect[4];
        std::unique_ptr<node_t> child[2];
        bool used = false;
    };
    node_t* find(node_t* node, int32_t w, int32_t h);

    int32_t size, padding;
    node_t root;
};

// The packing size of a chart: its UV box scaled so that the longer side
// equals its world area.
ozmsdk_vec2_c rad_packing_size(const rad_component_t& chart);
// Sorts the charts by packing-size product, largest first, and sets every
// chart's final rectangle in the n x n atlas (padding 2) at the largest of
// 16 bisected scales at which all fit; none fitting leaves them unchanged.
void rad_pack_charts(std::vector<rad_component_t>& charts, int32_t n);
