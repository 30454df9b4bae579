#pragma once
// Light subpaths that start on emissive triangles: one record per triangle
// with its emitted power, chosen in proportion to that power through a
// cumulative distribution. Built on the render thread before the workers
// start, then only read by all of them at once.

#include <cstdint>
#include <vector>

#include "foundation/vector.h"
#include "render/material/spectrum.h"

class lvx_mesh_c;
class lvx_thread_c;
class trace_c;
struct path_vertex_t;

struct emitter_record_t {
    const lvx_mesh_c* mesh;  // not owned
    int32_t face;            // in the mesh's render-time geometry
    double area;             // scene units squared
    double power;            // area x power density; 0 for a triangle that never emits
    double cdf_low;          // running total of power before this record
    double cdf_high;         // cdf_low + power
};

class lvx_is_c {
public:
    lvx_is_c() = default;  // empty
    virtual ~lvx_is_c() = default;
    lvx_is_c(const lvx_is_c&) = delete;
    lvx_is_c& operator=(const lvx_is_c&) = delete;

    // One record per face of the meshes (their shells' faces when they hold
    // one), in list order, after dropping the previous records. Writes
    // nothing to trace. When no triangle emits anything the sampler stays
    // empty.
    void build(trace_c* trace, const tvector_c<lvx_mesh_c*>& meshes);
    void clear();

    // Only when count() is not 0. Picks a triangle by power, a uniform point
    // on it and a cosine-distributed direction about its flat normal, from
    // the worker's five light-start numbers; fills start's incoming,
    // throughput (emitted radiance over the density of the choice), brdf and
    // hit (position, normals, texture coordinates, mesh, face). Allocates
    // nothing.
    const emitter_record_t& sample(lvx_thread_c& thread, path_vertex_t& start) const;
    // For a vertex on an emitting triangle (a start vertex from sample, or
    // an eye vertex that met an emitter): the emitted radiance, and the same
    // divided by the density with which sample picks that point. Both are
    // zero for a triangle that is not among the records or emits nothing.
    void evaluate(lvx_thread_c& thread, const path_vertex_t& vertex, spectrum_t& radiance,
                  spectrum_t& weighted) const;

    int32_t count() const { return int32_t(records.size()); }
    double total() const { return total_power; }
    const emitter_record_t& record(int32_t index) const { return records[size_t(index)]; }
    // The record of a mesh's face; null when that face is not an emitter's.
    const emitter_record_t* find(const lvx_mesh_c* mesh, int32_t face) const;

private:
    // Where each mesh's records begin: the records of one mesh are
    // consecutive, so a face needs no pointer back into the records.
    struct mesh_entry_t {
        const lvx_mesh_c* mesh;
        int32_t first;
        int32_t count;
    };

    std::vector<emitter_record_t> records;
    std::vector<mesh_entry_t> meshes_by_address;  // sorted by mesh
    double total_power = 0;
    int32_t last_emitting = 0;  // the record a draw at the very top of the distribution takes
};
