#pragma once
// A NURBS surface of the real-time scene (kind 6): a model whose meshes are
// generated from rational B-spline patches, patch i making mesh i. Only the
// meshes are stored in packages, so a surface read from one has meshes and
// no patches; its blocks, records and drawing are the model's.

#include <cstdint>
#include <memory>
#include <vector>

#include "rt/world/entity_model.h"
#include "rt/world/surface_patch.h"

class ozm_entity_surface_c : public ozm_entity_model_c {
public:
    int32_t type_id() const override { return OZMSDK_ENTITY_SURFACE; }
    // Tessellates every patch that can be evaluated into its mesh; a mesh
    // without such a patch keeps what it holds. Then the model's compile.
    void compile(trace_c* trace) override;

    // n empty patches and n empty meshes in place of the old ones.
    void create(int32_t n);

    std::vector<std::unique_ptr<ozm_entity_surface_nurbs_c>> patches;
};
