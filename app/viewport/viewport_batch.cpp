/*
 * Turns a mesh into flat triangle-list batches. Each face's three corners are written out
 * unshared, each with its own position as index, so a batch's indices run from 0 to its corner
 * count minus one. Draw is called whenever the buffer fills and once more for any rest.
 */
#include "app/viewport/viewport_batch.h"

mesh_geometry_t viewport_mesh_geometry(const lvx_mesh_c& mesh) {
    // A mesh that lacks either array counts as having no faces, so the loop reads neither.
    const bool held = mesh.vertices && mesh.faces;
    return {mesh.vertices, held ? mesh.vertex_count : 0, mesh.faces, held ? mesh.face_count : 0};
}

int32_t viewport_batch_mesh(const lvx_mesh_c& mesh, float* vertices, uint16_t* indices,
                            const std::function<void(int32_t floats)>& draw) {
    const mesh_geometry_t g = viewport_mesh_geometry(mesh);
    int32_t draws = 0;
    int32_t corner = 0;  // within the batch
    for (int32_t f = 0; f < g.face_count; ++f) {
        const mesh_face_t& face = g.faces[f];
        for (int c = 0; c < 3; ++c) {
            const mesh_vertex_t& v = g.vertices[face.vertex_index[c]];
            float* out = vertices + corner * viewport_floats_per_corner;
            for (int i = 0; i < 3; ++i) out[i] = float(v.position[i]);
            out[3] = float(face.uv[c][0]);
            out[4] = float(face.uv[c][1]);
            for (int i = 0; i < 3; ++i) out[5 + i] = float(face.normal[c][i]);
            indices[corner] = uint16_t(corner);
            ++corner;
        }
        // Tested after each whole face: 49,152 is a multiple of 3, so a full batch always ends on
        // a face boundary.
        if (corner == viewport_batch_indices) {
            draw(viewport_batch_floats);
            ++draws;
            corner = 0;
        }
    }
    if (corner > 0) {
        draw(corner * viewport_floats_per_corner);
        ++draws;
    }
    return draws;
}
