// Mesh records of the companion files, little-endian:
//   int32 -1, int32 V, int32 F, int32 0,
//   V x 3 float64 positions,
//   F x (3 int32 indices, 3 x 2 float64 uv, 3 x 3 float64 normals).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "foundation/progress.h"
#include "render/scene/mesh.h"

namespace {

constexpr int32_t mesh_marker = -1;
constexpr int64_t vertex_bytes = 24;
constexpr int64_t face_bytes = 132;

// Bytes from the position to the end, or -1 when the file cannot tell.
int64_t bytes_left(std::FILE* file) {
    const int64_t here = ftello64(file);
    if (here < 0 || fseeko64(file, 0, SEEK_END) != 0) return -1;
    const int64_t end = ftello64(file);
    if (fseeko64(file, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

void encode_face(unsigned char* out, const mesh_face_t& face) {
    std::memcpy(out, face.vertex_index, 12);
    std::memcpy(out + 12, face.uv, 48);
    std::memcpy(out + 60, face.normal, 72);
}

void decode_face(mesh_face_t& face, const unsigned char* in) {
    std::memcpy(face.vertex_index, in, 12);
    std::memcpy(face.uv, in + 12, 48);
    std::memcpy(face.normal, in + 60, 72);
    face.reserved = 0;
}

// Records read at once, between two reports of progress.
constexpr int32_t records_per_part = 1 << 16;

// Into an empty mesh; the caller clears up after a failure, which says
// what is wrong in why.
bool read_record(lvx_mesh_c& mesh, std::FILE* file, str_c& why, progress_c* progress) {
    const auto report = [progress](int64_t bytes) {
        if (progress) progress->add(bytes);
    };
    int32_t header[4];
    if (std::fread(header, sizeof header, 1, file) != 1) {
        why.printf("the file ends inside the mesh's header");
        return false;
    }
    if (header[0] != mesh_marker) {
        why.printf("no mesh record here (marker %d, not %d)", int(header[0]), int(mesh_marker));
        return false;
    }
    report(sizeof header);
    const int32_t v = header[1], f = header[2];
    if (v < 0 || f < 0) {
        why.printf("it claims %d vertices and %d faces", int(v), int(f));
        return false;
    }
    const int64_t left = bytes_left(file);
    if (left < 0) {
        why.printf("the file's size cannot be read");
        return false;
    }
    const int64_t needed = vertex_bytes * v + face_bytes * f;
    if (needed > left) {
        why.printf("it claims %d vertices and %d faces, %lld bytes, but the file holds %lld more", int(v), int(f),
                   static_cast<long long>(needed), static_cast<long long>(left));
        return false;
    }
    // Every record is written below before anything reads it: the arrays
    // are not zeroed first.
    mesh.allocate(v, f, false);
    // The records come in parts, each read at once: the progress moves and
    // a cancel is heard between them.
    std::vector<unsigned char> part(size_t(std::min(std::max(v, f), records_per_part)) * size_t(face_bytes));
    const auto read_part = [&](int32_t first, int32_t count, int64_t size, const char* what) {
        if (std::fread(part.data(), size_t(size), size_t(count), file) == size_t(count)) return true;
        why.printf("%s %d could not be read", what, int(first));
        return false;
    };
    const auto part_done = [&](int64_t bytes) {
        report(bytes);
        if (!progress_cancelled(progress)) return true;
        why.printf("it was cancelled");
        return false;
    };
    for (int32_t first = 0; first < v; first += records_per_part) {
        const int32_t count = std::min(records_per_part, v - first);
        if (!read_part(first, count, vertex_bytes, "vertex")) return false;
        for (int32_t i = first; i < first + count; ++i) {
            double* position = mesh.vertices[i].position;
            std::memcpy(position, part.data() + size_t(i - first) * vertex_bytes, vertex_bytes);
            // An infinite or undefined position would spoil every bound built on it.
            for (int k = 0; k < 3; ++k)
                if (!std::isfinite(position[k])) {
                    why.printf("vertex %d of %d is not a finite point", int(i), int(v));
                    return false;
                }
        }
        if (!part_done(vertex_bytes * count)) return false;
    }
    for (int32_t first = 0; first < f; first += records_per_part) {
        const int32_t count = std::min(records_per_part, f - first);
        if (!read_part(first, count, face_bytes, "face")) return false;
        for (int32_t i = first; i < first + count; ++i) {
            decode_face(mesh.faces[i], part.data() + size_t(i - first) * face_bytes);
            for (int32_t index : mesh.faces[i].vertex_index)
                if (index < 0 || index >= v) {
                    why.printf("face %d of %d names vertex %d of %d", int(i), int(f), int(index), int(v));
                    return false;
                }
        }
        if (!part_done(face_bytes * count)) return false;
    }
    mesh.build_tangents();
    return true;
}

}  // namespace

bool lvx_mesh_c::write_binary(std::FILE* file) const {
    const mesh_geometry_t g = geometry();
    const int32_t header[4] = {mesh_marker, g.vertex_count, g.face_count, 0};
    if (std::fwrite(header, sizeof header, 1, file) != 1) return false;
    for (int32_t i = 0; i < g.vertex_count; ++i)
        if (std::fwrite(g.vertices[i].position, vertex_bytes, 1, file) != 1) return false;
    unsigned char record[face_bytes];
    for (int32_t i = 0; i < g.face_count; ++i) {
        encode_face(record, g.faces[i]);
        if (std::fwrite(record, face_bytes, 1, file) != 1) return false;
    }
    return true;
}

bool lvx_mesh_c::read_binary(std::FILE* file, str_c* why, progress_c* progress) {
    free_data();
    vertex_count = face_count = 0;
    bool ok = false;
    str_c reason;
    try {
        ok = read_record(*this, file, reason, progress);
    } catch (const std::bad_alloc&) {
        reason.printf("no memory for its %d vertices and %d faces", int(vertex_count), int(face_count));
        ok = false;
    }
    if (!ok && why) *why = std::move(reason);
    if (!ok) {
        free_data();
        vertex_count = face_count = 0;
    }
    return ok;
}
