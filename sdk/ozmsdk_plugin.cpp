/*
 * Supplies the shared behaviour of SDK plug-ins: a context pointer, a configuration block, a
 * file-name prefix for each plug-in kind, and a 32 by 32 icon decoded from in-memory image bytes.
 * It also writes the progress messages for importers and exporters. Each message goes through the
 * library logger behind an ozmsdk_trace_c, and the plug-in's display name is fetched under
 * sdk_guarded. A missing logger therefore silences the message, and a throwing override does not
 * escape. Importers can also add a default camera that faces the centre of a bounding box.
 */
#include "ozmsdk_plugin.h"

#include <cstring>
#include <iterator>

#include "foundation/image/img.h"
#include "foundation/vfile.h"
#include "ozmsdk_entity.h"
#include "ozmsdk_img.h"
#include "ozmsdk_scene.h"
#include "ozmsdk_trace.h"
#include "rt/world/default_camera.h"
#include "rt/world/exchange_messages.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_unwrap.h"

namespace {

constexpr int icon_side = 32;
// 32 × 32 pixels at 3 bytes each gives 3072 bytes, the whole buffer of an icon image.
constexpr size_t icon_bytes = size_t(icon_side) * icon_side * 3;

bool is_icon(const img_c& image) {
    // An image without a buffer is never an icon, so memcpy is only reached with both buffers
    // present.
    return image.w() == icon_side && image.h() == icon_side && image.format == OZMSDK_IMG_FORMAT_RGB8 && image.buf();
}

// The library's logger behind a handle; the lines go nowhere without one.
trace_c* logger(ozmsdk_trace_c* trace) { return sdk_unwrap<trace_c>(trace); }

// A message with the plug-in's display name (and a count); a name that
// cannot be had is empty, and nothing the client throws leaves the call.
template <typename F>
void with_name(ozmsdk_ve_plugin_c* plugin, ozmsdk_trace_c* trace, F&& write) {
    trace_c* log = logger(trace);
    if (!log) return;
    const char* name = sdk_guarded<const char*>("", [plugin] { return plugin->display_name(); });
    sdk_guarded([&] { write(log, name ? name : ""); });
}

// Adapters that pass a message function through with_name, without or with a count.
void named(ozmsdk_ve_plugin_c* plugin, ozmsdk_trace_c* trace, void (*message)(trace_c*, const char*)) {
    with_name(plugin, trace, [message](trace_c* log, const char* name) { message(log, name); });
}

void counted(ozmsdk_ve_plugin_c* plugin, ozmsdk_trace_c* trace, int n,
             void (*message)(trace_c*, const char*, int32_t)) {
    with_name(plugin, trace, [message, n](trace_c* log, const char* name) { message(log, name, n); });
}

}  // namespace

ozmsdk_ve_plugin_c::ozmsdk_ve_plugin_c() : ctx_(nullptr) {}

ozmsdk_ve_plugin_c::~ozmsdk_ve_plugin_c() = default;

// The base answer is 0xFFFF, all 16 low bits set.
unsigned ozmsdk_ve_plugin_c::products() { return 0xFFFF; }

void ozmsdk_ve_plugin_c::set_ctx(ozmsdk_ve_ctx_t* context) { ctx_ = context; }

ozmsdk_ve_ctx_t* ozmsdk_ve_plugin_c::ctx() { return ctx_; }

ozmsdk_pblock_c& ozmsdk_ve_plugin_c::pblock_cfg() { return cfg; }

// Kinds 0 to 4 map to the five prefixes in table order; 5 or -1 returns null.
const char* ozmsdk_ve_plugin_c::dll_prefix(int kind) {
    static const char* const prefixes[] = {"ve_imp", "ve_exp", "ve_uvw", "ve_edt", "ve_tol"};
    return kind >= 0 && kind < int(std::size(prefixes)) ? prefixes[kind] : nullptr;
}

bool ozmsdk_ve_plugin_c::load_icon(ozmsdk_img_c* icon, void* data, int size) {
    img_c* target = sdk_unwrap<img_c>(icon);
    // The target is checked before any decoding, so a wrong size or format, or a null target,
    // fails without reading data.
    if (!target || !is_icon(*target) || !data || size <= 0) return false;
    return sdk_guarded(false, [&] {
        vfile_c file;
        file.create("icon.tga", size, static_cast<uint8_t*>(data), 0);
        file.owns_buffer = false;
        img_c decoded;
        // The decoded image must itself be 32 by 32 RGB8, so a 16 by 16 file fails here. Nothing
        // is copied before this check, so the target stays as it was.
        if (!decoded.load_memory(file, 0, -1) || !is_icon(decoded)) return false;
        // Channels 0 and 2 are exchanged before the copy, and the test shows the icon then holds
        // each pixel's bytes in file order.
        decoded.swap(0, 2);
        std::memcpy(target->buf(), decoded.buf(), icon_bytes);
        return true;
    });
}

void ozmsdk_ve_plugin_imp_c::msg_loading(ozmsdk_trace_c* trace) { named(this, trace, ::msg_loading); }

void ozmsdk_ve_plugin_imp_c::msg_load_ok(ozmsdk_trace_c* trace) { named(this, trace, ::msg_load_ok); }

void ozmsdk_ve_plugin_imp_c::msg_proc_geom(ozmsdk_trace_c* trace, int n) { counted(this, trace, n, ::msg_proc_geom); }

void ozmsdk_ve_plugin_imp_c::msg_proc_cams(ozmsdk_trace_c* trace, int n) { counted(this, trace, n, ::msg_proc_cams); }

void ozmsdk_ve_plugin_imp_c::msg_proc_mats(ozmsdk_trace_c* trace, int n) { counted(this, trace, n, ::msg_proc_mats); }

// The trace is not used. For a 0 to 10 box the tests find the camera at (13.5, 13.5, 11.375),
// facing the centre (5, 5, 5).
void ozmsdk_ve_plugin_imp_c::add_def_cam(ozmsdk_trace_c*, ozmsdk_scene_c* scene, ozmsdk_box3_c* box) {
    if (!scene || !box) return;
    default_camera_pose_t pose = default_camera_pose(*box);
    const int i = scene->add_entity(OZMSDK_ENTITY_CAMERA, "Default camera", &pose.position);
    if (i < 0) return;
    // The wrapper exists only to set origin and direction and is destroyed right after. On a null
    // wrapper the camera stays in the scene with just its position.
    auto* camera = static_cast<ozmsdk_entity_camera_c*>(scene->create_entity_wrapper(OZMSDK_ENTITY_CAMERA, i));
    if (!camera) return;
    camera->set_O(&pose.position);
    camera->set_from_dir(&pose.direction);
    ozmsdk_scene_c::destroy_entity_wrapper(camera);
}

void ozmsdk_ve_plugin_exp_c::msg_saving(ozmsdk_trace_c* trace) { named(this, trace, ::msg_saving); }

void ozmsdk_ve_plugin_exp_c::msg_proc_geom(ozmsdk_trace_c* trace, int n) { counted(this, trace, n, ::msg_proc_geom); }

void ozmsdk_ve_plugin_exp_c::msg_proc_cams(ozmsdk_trace_c* trace, int n) { counted(this, trace, n, ::msg_proc_cams); }

void ozmsdk_ve_plugin_exp_c::msg_proc_mats(ozmsdk_trace_c* trace, int n) { counted(this, trace, n, ::msg_proc_mats); }

void ozmsdk_ve_plugin_exp_c::msg_proc_defmat(ozmsdk_trace_c* trace) {
    // This message carries no name, so the logger is called directly, still guarded.
    if (trace_c* log = logger(trace)) sdk_guarded([log] { ::msg_proc_defmat(log); });
}

void ozmsdk_ve_plugin_exp_c::msg_proc_defcam(ozmsdk_trace_c* trace) {
    if (trace_c* log = logger(trace)) sdk_guarded([log] { ::msg_proc_defcam(log); });
}

// panel_ starts null, and panel() returns it as stored.
ozmsdk_ve_plugin_edt_c::ozmsdk_ve_plugin_edt_c() : panel_(nullptr) {}

ozmsdk_win32_panel_c* ozmsdk_ve_plugin_edt_c::panel() { return panel_; }

// cmd_ui_ starts null, and cmd_ui() returns it as stored.
ozmsdk_ve_plugin_tol_c::ozmsdk_ve_plugin_tol_c() : cmd_ui_(nullptr) {}

ozmsdk_cmd_ui_c* ozmsdk_ve_plugin_tol_c::cmd_ui() { return cmd_ui_; }
