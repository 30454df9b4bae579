/*
 * Reorders an indexed triangle mesh for the vertex cache. First it checks the counts and indices.
 * mesh_optimize_faces then builds, for each vertex, a compact list of the triangles that use it.
 * It draws triangles greedily, each time taking the live triangle of a cached vertex whose three
 * vertex scores sum highest, and updates the simulated cache and the scores after each pick.
 * mesh_optimize_vertices numbers vertices by first use. hal_c::optimize_mesh widens 16- or 32-bit
 * indices, orders the faces, rebuilds the index list in that order and derives the vertex order
 * from it. Both remaps give, for each new position, the old face or vertex.
 */
#include "rt/hal/mesh_optimize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rt/hal/hal.h"

namespace {

// Cache positions run from 0 to 31; a vertex outside them has position -1.
constexpr int32_t cache_size = 32;

// The loop bound is 64-bit, so face_count * 3 cannot overflow. A null index pointer is accepted
// only when there are no faces.
bool indices_valid(const uint32_t* indices, int32_t face_count, int32_t vertex_count) {
    if (face_count < 0 || vertex_count < 0 || (face_count > 0 && !indices)) return false;
    for (int64_t i = 0; i < int64_t(face_count) * 3; ++i) {
        if (indices[i] >= uint32_t(vertex_count)) return false;
    }
    return true;
}

// The three most recent vertices score the same (a triangle's own vertices
// are all in the cache after it); older ones fade; vertices with few
// triangles left score higher, so that lone triangles are not left behind.
float vertex_score(int32_t cache_position, int32_t triangles_left) {
    // A vertex with no live triangles left scores -1.
    if (triangles_left == 0) return -1.0f;
    float score = 0.0f;
    if (cache_position >= 0) {
        if (cache_position < 3) {
            score = 0.75f;
        } else {
            // Position 3 gives fade 1 and score 1; position 31 gives fade 1/29, about 0.0345, and
            // score about 0.0064.
            float fade = 1.0f - float(cache_position - 3) / float(cache_size - 3);
            score = std::pow(fade, 1.5f);
        }
    }
    // One triangle left adds 2, and four left add 1.
    return score + 2.0f / std::sqrt(float(triangles_left));
}

}  // namespace

bool mesh_optimize_faces(const uint32_t* indices, int32_t face_count, int32_t vertex_count, uint32_t* face_remap) {
    if (!indices_valid(indices, face_count, vertex_count) || (face_count > 0 && !face_remap)) return false;

    // Each vertex's triangles not yet drawn: its range of vertex_faces,
    // of which the first triangles_left entries are the live ones.
    std::vector<int32_t> triangles_left(size_t(vertex_count), 0);
    for (int64_t i = 0; i < int64_t(face_count) * 3; ++i) ++triangles_left[indices[i]];
    // Prefix sums turn the counts into starts: counts {2, 1, 3} give first_face {0, 2, 3, 6}.
    std::vector<int32_t> first_face(size_t(vertex_count) + 1, 0);
    for (size_t v = 0; v < size_t(vertex_count); ++v) first_face[v + 1] = first_face[v] + triangles_left[v];
    std::vector<int32_t> vertex_faces(size_t(face_count) * 3);
    // Per-vertex write cursors, which begin at each vertex's start.
    std::vector<int32_t> filled(first_face.begin(), first_face.end() - 1);
    for (int32_t f = 0; f < face_count; ++f) {
        for (int k = 0; k < 3; ++k) vertex_faces[size_t(filled[indices[3 * int64_t(f) + k]]++)] = f;
    }

    std::vector<int32_t> cache_position(size_t(vertex_count), -1);
    std::vector<float> score(static_cast<size_t>(vertex_count));
    for (int32_t v = 0; v < vertex_count; ++v) score[size_t(v)] = vertex_score(-1, triangles_left[size_t(v)]);
    std::vector<char> drawn(size_t(face_count), 0);
    std::vector<int32_t> cache, next_cache;
    cache.reserve(cache_size + 3);
    next_cache.reserve(cache_size + 3);

    // -1 means no candidate, which sends the loop to the linear search for an undrawn triangle.
    int32_t best = -1;
    int32_t cursor = 0;  // where the search for an undrawn triangle resumes
    for (int32_t out = 0; out < face_count; ++out) {
        if (best < 0) {
            // Nothing in the cache leads on: start afresh at the first
            // undrawn triangle.
            while (drawn[size_t(cursor)]) ++cursor;
            best = cursor;
        }
        face_remap[out] = uint32_t(best);
        drawn[size_t(best)] = 1;
        const uint32_t* corners = indices + 3 * int64_t(best);

        // The drawn triangle leaves each of its vertices' live lists.
        for (int k = 0; k < 3; ++k) {
            uint32_t v = corners[k];
            int32_t begin = first_face[v];
            int32_t& left = triangles_left[v];
            // The drawn triangle is swapped to the end of the live range and the range shrinks by
            // one, which keeps live entries at the front.
            for (int32_t i = begin; i < begin + left; ++i) {
                if (vertex_faces[size_t(i)] == best) {
                    vertex_faces[size_t(i)] = vertex_faces[size_t(begin + left - 1)];
                    vertex_faces[size_t(begin + left - 1)] = best;
                    --left;
                    break;
                }
            }
        }

        // Its vertices go to the front of the cache; the rest move back and
        // the oldest fall out.
        auto is_corner = [corners](int32_t v) {
            return v == int32_t(corners[0]) || v == int32_t(corners[1]) || v == int32_t(corners[2]);
        };
        next_cache.clear();
        // Corners are deduplicated, so a triangle with a repeated vertex adds it to the cache only
        // once.
        for (int k = 0; k < 3; ++k) {
            if (std::find(next_cache.begin(), next_cache.end(), int32_t(corners[k])) == next_cache.end()) {
                next_cache.push_back(int32_t(corners[k]));
            }
        }
        // next_cache can run up to three entries past 32. Those extra vertices get position -1 and
        // a score without the cache bonus before the list is cut.
        for (int32_t v : cache) {
            if (!is_corner(v)) next_cache.push_back(v);
        }
        for (size_t i = 0; i < next_cache.size(); ++i) {
            int32_t v = next_cache[i];
            cache_position[size_t(v)] = i < size_t(cache_size) ? int32_t(i) : -1;
            score[size_t(v)] = vertex_score(cache_position[size_t(v)], triangles_left[size_t(v)]);
        }

        // The next triangle: the best-scored live one of a cached vertex.
        best = -1;
        float best_score = -1.0f;
        // Only the live triangles of the first 32 cached vertices are candidates. Every live
        // triangle scores above -1, so any candidate replaces the start value, and no candidate
        // leaves best at -1.
        for (int32_t i = 0; i < int32_t(next_cache.size()) && i < cache_size; ++i) {
            int32_t begin = first_face[size_t(next_cache[size_t(i)])];
            int32_t end = begin + triangles_left[size_t(next_cache[size_t(i)])];
            for (int32_t j = begin; j < end; ++j) {
                int32_t f = vertex_faces[size_t(j)];
                const uint32_t* c = indices + 3 * int64_t(f);
                float s = score[c[0]] + score[c[1]] + score[c[2]];
                if (s > best_score) {
                    best_score = s;
                    best = f;
                }
            }
        }
        // The trim happens after scoring, so vertices that fall out have already been marked -1.
        if (next_cache.size() > size_t(cache_size)) next_cache.resize(cache_size);
        cache.swap(next_cache);
    }
    return true;
}

// Indices {2, 0, 2, 1} with vertex_count 4 give the remap {2, 0, 1, 3}, with the unused vertex 3
// placed last.
bool mesh_optimize_vertices(const uint32_t* indices, int32_t face_count, int32_t vertex_count,
                            uint32_t* vertex_remap) {
    if (!indices_valid(indices, face_count, vertex_count) || (vertex_count > 0 && !vertex_remap)) return false;
    std::vector<char> placed(size_t(vertex_count), 0);
    int32_t next = 0;
    for (int64_t i = 0; i < int64_t(face_count) * 3; ++i) {
        uint32_t v = indices[i];
        if (!placed[v]) {
            placed[v] = 1;
            vertex_remap[next++] = v;
        }
    }
    for (int32_t v = 0; v < vertex_count; ++v) {
        if (!placed[size_t(v)]) vertex_remap[next++] = uint32_t(v);
    }
    return true;
}

// Checks only the counts and pointer here; the index range is checked in mesh_optimize_faces,
// whose false return leaves vertex_remap unwritten.
bool hal_c::optimize_mesh(const void* indices, int32_t face_count, int32_t vertex_count, bool indices_32,
                          uint32_t* face_remap, uint32_t* vertex_remap) {
    if (face_count < 0 || (face_count > 0 && !indices)) return false;
    std::vector<uint32_t> list(size_t(face_count) * 3);
    for (size_t i = 0; i < list.size(); ++i) {
        list[i] = indices_32 ? static_cast<const uint32_t*>(indices)[i] : static_cast<const uint16_t*>(indices)[i];
    }
    if (!mesh_optimize_faces(list.data(), face_count, vertex_count, face_remap)) return false;
    // The faces in their new order, still with old vertex numbers, so first use follows the order
    // the triangles are drawn.
    std::vector<uint32_t> ordered(list.size());
    for (int32_t f = 0; f < face_count; ++f) {
        for (int k = 0; k < 3; ++k) ordered[3 * size_t(f) + size_t(k)] = list[3 * size_t(face_remap[f]) + size_t(k)];
    }
    return mesh_optimize_vertices(ordered.data(), face_count, vertex_count, vertex_remap);
}
