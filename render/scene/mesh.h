#pragma once
// The triangles of one object that share one material. Positions are
// already placed in the scene. Only the current frame's meshes hold arrays;
// the others keep their counts without them. While a render is prepared a
// mesh may carry a shell, and everything that reads its geometry then reads
// the shell's instead.

#include <cstdint>
#include <cstdio>

#include "foundation/str.h"
#include "render/scene/bbox.h"
#include "render/scene/mesh_records.h"

class material_c;
class lvx_object_c;
class progress_c;
class trace_c;
struct kd_ray_t;
struct mesh_shell_t;

// The arrays a mesh renders with; counts are 0 where there is no array.
struct mesh_geometry_t {
    mesh_vertex_t* vertices;
    int32_t vertex_count;
    mesh_face_t* faces;
    int32_t face_count;
};

class progress_c;

class lvx_mesh_c {
public:
    // Zero-filled arrays of the given sizes; none for a count of 0.
    explicit lvx_mesh_c(material_c* material = nullptr, int32_t vertex_count = 0, int32_t face_count = 0);
    lvx_mesh_c(const lvx_mesh_c&) = delete;
    lvx_mesh_c& operator=(const lvx_mesh_c&) = delete;
    virtual ~lvx_mesh_c();

    // Sets both counts and allocates an array for each non-zero one, zero
    // filled unless the caller writes every record next (a file's read);
    // earlier arrays must have been freed.
    void allocate(int32_t vertex_count, int32_t face_count, bool zeroed = true);
    // Frees the shell and both arrays; the counts stay.
    void free_data();
    void free_shell();

    // Render-time geometry: with an instance source the box that shows it,
    // else the displacement shell when the material asks for one.
    void build_shell(const lvx_object_c* instanced, trace_c* trace = nullptr);
    // Prisms around every face between the material's inner and outer
    // offsets, three tetrahedra each; nothing without an active map.
    void build_displacement_shell(trace_c* trace = nullptr);
    void build_instance_box(const lvx_object_c* source);
    // The scene query crossed shell face `face`: the shell looks for its
    // surface along the ray and records it when it is the closest so far.
    void intersect_shell(int32_t face, kd_ray_t& ray) const;
    void intersect_displacement(int32_t face, kd_ray_t& ray) const;
    void intersect_instance(kd_ray_t& ray) const;

    mesh_geometry_t geometry() const;

    // Box over the vertices that faces use, area in square metres.
    void compute_area_bbox();
    // Per-vertex tangents from the texture coordinates, weighted by face
    // size.
    void build_tangents();

    // One record of a companion file: marker, counts, positions, faces.
    bool write_binary(std::FILE* file) const;
    // Replaces the arrays by a record read from the file. A record that
    // does not fit the rest of the file or indexes past its vertices is
    // refused: false, with no arrays and both counts 0, and what is wrong
    // with it in why (when given). The bytes read are added to progress as
    // they come, when given; a cancel there ends the read between its parts
    // as a refusal does.
    bool read_binary(std::FILE* file, str_c* why = nullptr, progress_c* progress = nullptr);

    material_c* material = nullptr;  // not owned
    mesh_vertex_t* vertices = nullptr;
    int32_t vertex_count = 0;
    mesh_face_t* faces = nullptr;
    int32_t face_count = 0;
    mesh_shell_t* shell = nullptr;  // owned; only between preparation and release
    lvx_object_c* object = nullptr;  // the owner
    double area = 0;                 // square metres
    lvx_bbox_c bbox;                 // scene units
};
