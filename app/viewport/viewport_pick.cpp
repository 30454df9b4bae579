/*
 * Finds the frame object a ray hits first by testing every triangle of every mesh of each
 * non-hidden object, keeping the hit with the smallest positive distance; viewport_mode, also used
 * for drawing, decides which objects are hidden.
 */
#include "app/viewport/viewport_pick.h"

#include "app/viewport/viewport_batch.h"
#include "foundation/intersect.h"
#include "render/scene/frame.h"
#include "render/scene/mesh.h"
#include "render/scene/object.h"

namespace {

// The stored Hide entry of the Viewport row; objects whose mode reads as this never reach the
// triangle tests.
constexpr int32_t viewport_hide = 0;

}  // namespace

int32_t viewport_mode(const lvx_object_c& object) {
    return object.blocks[OBJECT_BLOCK_OBJECT].limited_int(OBJECT_VIEWPORT);
}

int32_t viewport_pick(const lvx_frame_c& frame, const double* origin, const double* direction) {
    int32_t picked = -1;
    double nearest = 0;
    for (int32_t i = 0; i < frame.objects.cnt(); ++i) {
        const lvx_object_c* object = frame.objects[i];
        if (!object || viewport_mode(*object) == viewport_hide) continue;
        for (list_node_t* node = object->meshes.first; node; node = node->next) {
            // Each list node's data points to a mesh pointer, so it is dereferenced twice before
            // its geometry is taken.
            const mesh_geometry_t g = viewport_mesh_geometry(**static_cast<lvx_mesh_c**>(node->data));
            for (int32_t f = 0; f < g.face_count; ++f) {
                const int32_t* corner = g.faces[f].vertex_index;
                double t = 0, u = 0, v = 0;
                // Faces the ray misses are skipped; a hit then counts only with t > 0, which drops
                // hits at or behind the origin.
                if (!ray_triangle_hit_d(origin, direction, g.vertices[corner[0]].position,
                                        g.vertices[corner[1]].position, g.vertices[corner[2]].position, t, u, v))
                    continue;
                // Strictly nearer: a tie keeps the earlier object.
                if (t > 0 && (picked < 0 || t < nearest)) {
                    // nearest is compared only once picked is set, so its starting 0 never wins.
                    picked = i;
                    nearest = t;
                }
            }
        }
    }
    return picked;
}
