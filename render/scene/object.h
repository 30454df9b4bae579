#pragma once
// A named object of the scene: one mesh per material, its settings in the
// blocks "object", "flags" and "export", and the pivot instances are placed
// with. Geometry is held only while its frame is current.

#include <cstdint>
#include <cstdio>

#include "foundation/list.h"
#include "foundation/str.h"
#include "render/scene/bbox.h"
#include "render/scene/save_geometry.h"
#include "ui/pblock/pblocky.h"

class lvx_mesh_c;
class progress_c;
class lvx_scene_c;
class inic_group_c;
class material_c;
class trace_c;

enum OBJECT_BLOCK : int32_t { OBJECT_BLOCK_OBJECT, OBJECT_BLOCK_FLAGS, OBJECT_BLOCK_EXPORT };
enum OBJECT_VALUE : int32_t {
    OBJECT_ALIAS, OBJECT_VIEWPORT, OBJECT_VIEW_NORMALS, OBJECT_NLENGTH, OBJECT_VIEW_PIVOT,
    OBJECT_PLENGTH, OBJECT_BLENDING, OBJECT_USE_INSTANCE, OBJECT_INSTANCE,
};
enum OBJECT_FLAGS_VALUE : int32_t {
    OBJECT_EXCLUDE, OBJECT_MATTE, OBJECT_MASK, OBJECT_MOVING, OBJECT_RESERVED,
};
enum OBJECT_EXPORT_VALUE : int32_t { OBJECT_RADIANCE_MODE, OBJECT_VISUAL_IMPORTANCE };
// "Exclude" settings.
enum OBJECT_EXCLUDE_MODE : int32_t {
    EXCLUDE_NONE, EXCLUDE_CAMERA, EXCLUDE_GI, EXCLUDE_ALL,
};

class lvx_object_c : public pblocky_c {
public:
    lvx_object_c();  // default blocks and pivot, no meshes
    ~lvx_object_c() override;  // deletes its meshes

    int32_t block_count() const override { return 3; }
    const char* type_name(int32_t) const override { return "mt6"; }
    int32_t type_id() const override { return 0; }
    // Areas and boxes of the meshes, the object's box and material flags.
    void update() override;

    // Appends a new mesh without geometry, owned by this object.
    lvx_mesh_c* add_mesh(material_c* material);
    lvx_mesh_c* mesh(int32_t index) const;
    // Faces of every mesh, of the render-time geometry where there is one.
    int32_t face_count() const;

    void release_meshes();       // arrays of every mesh freed
    // Every mesh builds its render-time geometry: with "Use instance" on and
    // another object of the frame named, a box showing that object, else a
    // displacement shell where the material asks for one. Answers the faces
    // the meshes render with.
    int32_t prepare_render(trace_c* trace = nullptr);
    void release_render_data();  // every mesh drops its shell

    // The object's record in a companion file: magic, version and one mesh
    // record per mesh. Writing answers the faces written, or -1 when the
    // file could not be written.
    int32_t write_binary(std::FILE* file) const;
    // False, with this object's arrays freed, for a record that is not one,
    // and what is wrong with it in why (when given). The bytes read are added
    // to progress, when given.
    bool read_binary(std::FILE* file, str_c* why = nullptr, progress_c* progress = nullptr);

    // The object's group of a scene text ("objectDef" at one tab).
    void write_group(std::FILE* text) const;
    // Its record in a companion file when mode asks for its meshes: the
    // faces written, 0 when no record was due, -1 when the record could not
    // be written.
    int32_t write_record(std::FILE* stream, SAVE_GEOMETRY mode) const;
    // Pivot, blocks and one mesh without geometry per "material" line of
    // the object's own group; index is its position within the frame. A
    // material name the scene lacks gets a default material (warned).
    bool read_group(const inic_group_c* group, int32_t object_index, trace_c* trace);

    lvx_scene_c* scene = nullptr;  // set when added to a frame
    list_c meshes{int32_t(sizeof(lvx_mesh_c*))};  // owned, in material order
    double O[3] = {0, 0, 0};  // pivot origin
    double X[3] = {1, 0, 0};  // local axes
    double Y[3] = {0, 1, 0};
    lvx_bbox_c bbox;
    int32_t material_flags = 0;  // OR of the meshes' material flags
    int32_t index = 0;           // position within its frame's group in the file
    // The "Moving" flag as its frame's companion files were written with
    // it: a later frame of an incremental animation holds the records of
    // the objects that moved then, whatever the flag says since.
    bool moving_on_disk = false;

private:
    void create_blocks();
};
