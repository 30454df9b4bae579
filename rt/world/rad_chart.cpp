/*
 * Packs radiance-map charts into a square atlas. ozm_bin_packing_c keeps a tree of rectangles in
 * which each inner node has two children and each leaf is free or used; rad_pack_charts sorts
 * charts by area, then bisects a common scale, packing every chart at each trial scale into a
 * freshly reset packer and keeping the last scale at which all fitted.
 */
#include "rt/world/rad_chart.h"

#include <algorithm>
#include <cmath>

ozm_bin_packing_c::ozm_bin_packing_c(int32_t size_, int32_t padding_) : size(size_), padding(padding_) {
    reset();
}

void ozm_bin_packing_c::reset() {
    // Dropping the root's children frees the whole tree below it.
    root.child[0].reset();
    root.child[1].reset();
    root.used = false;
    root.rect[0] = root.rect[1] = 0;
    root.rect[2] = root.rect[3] = size;
}

ozm_bin_packing_c::node_t* ozm_bin_packing_c::find(node_t* node, int32_t w, int32_t h) {
    // Iterative along the split path, recursive only into first children
    // that are inner nodes.
    while (node) {
        if (node->child[0]) {
            if (node_t* found = find(node->child[0].get(), w, h)) return found;
            node = node->child[1].get();
            continue;
        }
        if (node->used) return nullptr;
        const int32_t* r = node->rect;
        const int32_t width = r[2] - r[0], height = r[3] - r[1];
        // A leaf too small either way fails this branch, and the caller's loop moves on to the
        // next child.
        if (width < w || height < h) return nullptr;
        if (width == w && height == h) {
            node->used = true;
            return node;
        }
        node->child[0] = std::make_unique<node_t>();
        node->child[1] = std::make_unique<node_t>();
        int32_t* a = node->child[0]->rect;
        int32_t* b = node->child[1]->rect;
        // Cuts along the side with less slack: a column w wide of full height when less is left
        // below than beside, else a row h high of full width. A 10 x 10 leaf with 6 x 6 leaves 4
        // and 4, so a 10 x 6 row above 10 x 4; descending into child 0 then cuts it the other way
        // or fits it exactly.
        if (height - h < width - w) {
            a[0] = r[0], a[1] = r[1], a[2] = r[0] + w, a[3] = r[3];
            b[0] = r[0] + w, b[1] = r[1], b[2] = r[2], b[3] = r[3];
        } else {
            a[0] = r[0], a[1] = r[1], a[2] = r[2], a[3] = r[1] + h;
            b[0] = r[0], b[1] = r[1] + h, b[2] = r[2], b[3] = r[3];
        }
        node = node->child[0].get();
    }
    return nullptr;
}

bool ozm_bin_packing_c::insert(int32_t w, int32_t h, int32_t out[4]) {
    if (w < 0 || h < 0) return false;
    // Padding goes on both sides, so even a 0 x 0 request with padding 2 takes a 4 x 4 leaf.
    const node_t* leaf = find(&root, w + 2 * padding, h + 2 * padding);
    if (!leaf) return false;
    out[0] = leaf->rect[0] + padding;
    out[1] = leaf->rect[1] + padding;
    out[2] = leaf->rect[2] - padding;
    out[3] = leaf->rect[3] - padding;
    return true;
}

ozmsdk_vec2_c rad_packing_size(const rad_component_t& chart) {
    ozmsdk_vec2_c size = chart.uv_max - chart.uv_min;
    const float longer = std::max(size.x, size.y);
    // A 20 x 4 box of world area 20 stays 20 x 4; a box with no side above 1e-6 is left unscaled.
    if (longer > 1e-6f) size *= chart.world_area / longer;
    return size;
}

void rad_pack_charts(std::vector<rad_component_t>& charts, int32_t n) {
    std::vector<ozmsdk_vec2_c> sizes;
    sizes.reserve(charts.size());
    for (const rad_component_t& c : charts) sizes.push_back(rad_packing_size(c));
    std::vector<size_t> order(charts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable, so equal products keep their input order; the charts are reordered even when no
    // scale fits.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a].x * sizes[a].y > sizes[b].x * sizes[b].y; });
    std::vector<rad_component_t> sorted;
    std::vector<ozmsdk_vec2_c> sorted_sizes;
    sorted.reserve(charts.size());
    for (size_t i : order) {
        sorted.push_back(std::move(charts[i]));
        sorted_sizes.push_back(sizes[i]);
    }
    charts = std::move(sorted);

    float longest = 0;
    for (const ozmsdk_vec2_c& s : sorted_sizes) longest = std::max({longest, s.x, s.y});
    // At hi the longest packing side equals n, an upper bound; with every size at most 1e-6 the
    // bound is 1.
    float lo = 0, hi = longest < 1e-6f ? 1 : static_cast<float>(n) / longest;
    ozm_bin_packing_c packer(n, 2);
    for (int32_t round = 0; round < 16; ++round) {
        const float e = (lo + hi) / 2;
        bool all = true;
        for (size_t i = 0; i < charts.size() && all; ++i) {
            const float w = std::ceil(sorted_sizes[i].x * e), h = std::ceil(sorted_sizes[i].y * e);
            // A size past the atlas never fits; keep it out of the int range.
            all = w <= static_cast<float>(n) && h <= static_cast<float>(n) &&
                  packer.insert(static_cast<int32_t>(w), static_cast<int32_t>(h), charts[i].trial);
        }
        if (all) {
            // A failed round may have written some trial rectangles, so final is copied only after
            // a round where every chart fitted.
            for (rad_component_t& c : charts) std::copy_n(c.trial, 4, c.final);
            lo = e;
        } else {
            hi = e;
        }
        packer.reset();
    }
}
