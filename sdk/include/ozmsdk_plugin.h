#pragma once
// Bases of viewport-editor plug-ins: importers, exporters, UVW mappers,
// editors and tools. A plug-in is a library of its own (its file name
// begins with the prefix of its kind, dll_prefix) deriving from one of
// these; a host creates the plug-in objects, gives them its context and
// calls their virtuals. The library itself never creates or calls a
// plug-in. The bases give a plug-in its configuration block, an icon
// loader and the standard progress lines; the UVW mapper also its
// configuration rows and planar projection.
//
// A plug-in object owns its configuration block, so plug-ins are not
// copied.

#include <windows.h>

#include "ozmsdk_pblock.h"
#include "ozmsdk_wrapper.h"
#include "rt/math/box3.h"
#include "rt/math/mat4.h"
#include "rt/math/vec.h"

class ozmsdk_camera_c;
class ozmsdk_cmd_ui_c;
class ozmsdk_img_c;
class ozmsdk_scene_c;
class ozmsdk_trace_c;
class ozmsdk_uvwable_c;
class ozmsdk_win32_panel_c;

// The host's context; the library never reads through it.
struct ozmsdk_ve_ctx_t;

class OZMSDK_API ozmsdk_ve_plugin_c {
public:
    ozmsdk_ve_plugin_c();
    ozmsdk_ve_plugin_c(const ozmsdk_ve_plugin_c&) = delete;
    ozmsdk_ve_plugin_c& operator=(const ozmsdk_ve_plugin_c&) = delete;
    virtual ~ozmsdk_ve_plugin_c();

    // The host's side of a plug-in, implemented by each plug-in; only the
    // display name is used by the library (in the progress lines).
    virtual bool init() = 0;
    virtual void shutdown() = 0;
    // The products the plug-in serves, a bit each; all sixteen by default.
    virtual unsigned products();
    virtual int version() = 0;
    virtual const char* display_name() = 0;
    virtual const char* description() = 0;

    void set_ctx(ozmsdk_ve_ctx_t* context);
    ozmsdk_ve_ctx_t* ctx();
    ozmsdk_pblock_c& pblock_cfg();

    // The file-name prefix of the plug-ins of a kind: 0 "ve_imp", 1
    // "ve_exp", 2 "ve_uvw", 3 "ve_edt", 4 "ve_tol"; null for any other.
    static const char* dll_prefix(int kind);

protected:
    // A 32 x 32 24-bit TGA held in memory (size bytes, still the
    // caller's) into icon, which must be a 32 x 32 RGB8 image; red and
    // blue exchanged. False, leaving the icon alone, when the data is no
    // such picture or the icon no such image.
    static bool load_icon(ozmsdk_img_c* icon, void* data, int size);

    ozmsdk_ve_ctx_t* ctx_;
    ozmsdk_pblock_c cfg;
};

class OZMSDK_API ozmsdk_ve_plugin_imp_c : public ozmsdk_ve_plugin_c {
public:
    virtual const char* extensions() = 0;
    virtual const char* file_description() = 0;
    virtual bool can_read(const char* path) = 0;
    virtual bool read(const char* path, ozmsdk_scene_c* scene, ozmsdk_trace_c* trace) = 0;
    virtual bool options(HWND parent) = 0;

protected:
    // Progress lines through the logger, which must not be null, filled
    // with the display name; a "%" in it prints unchanged.
    void msg_loading(ozmsdk_trace_c* trace);
    void msg_load_ok(ozmsdk_trace_c* trace);
    void msg_proc_geom(ozmsdk_trace_c* trace, int n);
    void msg_proc_cams(ozmsdk_trace_c* trace, int n);
    void msg_proc_mats(ozmsdk_trace_c* trace, int n);
    // A camera "Default camera" outside the box's upper corner looking at
    // its centre: at the centre plus (e.x, e.y, 0.75 e.z) with e = 0.85
    // (maximum - minimum). The logger is not used.
    void add_def_cam(ozmsdk_trace_c* trace, ozmsdk_scene_c* scene, ozmsdk_box3_c* box);
};

class OZMSDK_API ozmsdk_ve_plugin_exp_c : public ozmsdk_ve_plugin_c {
public:
    virtual const char* extensions() = 0;
    virtual const char* file_description() = 0;
    virtual bool can_write(const char* path) = 0;
    virtual bool write(const char* path, ozmsdk_scene_c* scene, ozmsdk_trace_c* trace) = 0;
    virtual bool options(HWND parent) = 0;

protected:
    void msg_saving(ozmsdk_trace_c* trace);
    void msg_proc_geom(ozmsdk_trace_c* trace, int n);
    void msg_proc_cams(ozmsdk_trace_c* trace, int n);
    void msg_proc_mats(ozmsdk_trace_c* trace, int n);
    void msg_proc_defmat(ozmsdk_trace_c* trace);
    void msg_proc_defcam(ozmsdk_trace_c* trace);
};

class OZMSDK_API ozmsdk_ve_plugin_uvw_c : public ozmsdk_ve_plugin_c {
public:
    virtual bool can_map(ozmsdk_uvwable_c* mesh) = 0;
    virtual bool map(ozmsdk_uvwable_c* mesh, ozmsdk_trace_c* trace) = 0;

    // The configuration: 0 "Use scale", 1 "Scale" in cm, 2 "Alignment".
    void set_cfg_use_scale(bool on);
    bool get_cfg_use_scale();
    void set_cfg_scale(float cm);
    float get_cfg_scale();
    void set_cfg_align(int alignment);
    int get_cfg_align();

protected:
    // cfg as "params" with the description: "Use scale" and "Scale" on one
    // row ("cm"), plus, with the second, the "Alignment" combo; every value
    // at its default.
    void init_default_pblock_cfg_0(const char* description);
    void init_default_pblock_cfg_1(const char* description);
    // Scene units per mapping unit: "Scale" in cm with "Use scale", else a
    // metre (40.96).
    float get_scale();
    // ((p - origin) . u, (p - origin) . v) / get_scale.
    void planar_proj(ozmsdk_vec2_c* out, ozmsdk_vec3_c* p, ozmsdk_vec3_c* origin, ozmsdk_vec3_c* u,
                     ozmsdk_vec3_c* v);
    // The first UVs of triangle t's corners: each corner's position taken
    // through m (rows 0 to 2), then projected as above. Nothing for a
    // triangle or corner outside the mesh.
    void planar_proj(ozmsdk_uvwable_c* mesh, int t, ozmsdk_vec3_c* origin, ozmsdk_vec3_c* u, ozmsdk_vec3_c* v,
                     ozmsdk_mat4_c* m);
    // The projection axes of the alignment: 1 (y, z), 2 (x, z), 3 (x, y),
    // any other the camera's strafe and lift axes.
    void get_align_vectors(ozmsdk_camera_c* camera, ozmsdk_vec3_c* u, ozmsdk_vec3_c* v);
    // A progress of n steps through the logger's own start, titled
    // "Applying <display name> UVW mapper...".
    void msg_generating(ozmsdk_trace_c* trace, int n);
};

class OZMSDK_API ozmsdk_ve_plugin_edt_c : public ozmsdk_ve_plugin_c {
public:
    ozmsdk_ve_plugin_edt_c();

    virtual bool open(HWND parent) = 0;
    virtual void close() = 0;

    // The plug-in's panel, set by the plug-in (not owned); null at first.
    ozmsdk_win32_panel_c* panel();

protected:
    ozmsdk_win32_panel_c* panel_;
};

class OZMSDK_API ozmsdk_ve_plugin_tol_c : public ozmsdk_ve_plugin_c {
public:
    ozmsdk_ve_plugin_tol_c();

    virtual void run() = 0;

    // The plug-in's command, set by the plug-in (not owned); null at first.
    ozmsdk_cmd_ui_c* cmd_ui();

protected:
    ozmsdk_cmd_ui_c* cmd_ui_;
};
