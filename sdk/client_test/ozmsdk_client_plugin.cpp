// The outside client's part for the plug-in bases and the window families:
// it loads a plug-in library of ours by its file name, as a host would,
// asks it through the base's virtuals and its configuration block, and
// lays out windows through the exported layouts. It sees the published
// headers and the import library only.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "client_check.h"
#include "ozmsdk.h"

namespace {

using create_plugin_t = ozmsdk_ve_plugin_uvw_c* (*)();
using destroy_plugin_t = void (*)(ozmsdk_ve_plugin_uvw_c*);

void plugin_library() {
    const char* prefix = ozmsdk_ve_plugin_c::dll_prefix(2);
    check(prefix && std::strcmp(prefix, "ve_uvw") == 0, "dll_prefix(2) is \"ve_uvw\"");
    check(ozmsdk_ve_plugin_c::dll_prefix(5) == nullptr, "dll_prefix(5) is null");
    const std::string file = std::string(prefix ? prefix : "") + "_planar.dll";
    HMODULE library = LoadLibraryA(file.c_str());
    check(library != nullptr, "the plug-in library loads by its prefixed name");
    if (!library) return;
    auto create = reinterpret_cast<create_plugin_t>(reinterpret_cast<void*>(GetProcAddress(library, "ve_create_plugin")));
    auto destroy =
        reinterpret_cast<destroy_plugin_t>(reinterpret_cast<void*>(GetProcAddress(library, "ve_destroy_plugin")));
    check(create && destroy, "the plug-in exports its factory");
    if (create && destroy) {
        ozmsdk_ve_plugin_uvw_c* mapper = create();
        check(mapper->ctx() == nullptr && mapper->pblock_cfg().nv() == 0, "a new plug-in has no context or block");
        check(mapper->products() == 0x0003, "the plug-in answers its products");
        check(mapper->init(), "the plug-in builds its configuration");
        ozmsdk_pblock_c& cfg = mapper->pblock_cfg();
        char text[32] = "";
        check(cfg.nv() == 3 && cfg.nr() == 2, "the mapper's configuration: three values on two rows");
        check(cfg.get_string(1, text, sizeof text) && std::strcmp(text, "100.0") == 0, "the scale is 100 cm");
        check(!mapper->get_cfg_use_scale() && mapper->get_cfg_align() == 0, "the other defaults");
        mapper->set_cfg_scale(50);
        check(std::fabs(cfg.get_float(1) - 50) < 1e-6f, "the accessors write the block");
        mapper->shutdown();
        destroy(mapper);
    }
    FreeLibrary(library);
}

// Three children of a 300-pixel-wide panel: fixed 100, a separator of 8,
// then two flexible ones sharing the 192 pixels left.
void layout_of_a_row() {
    ozmsdk_win32_panel_c top, fixed, left, right;
    if (!top.create(nullptr, OZMSDK_WND_POPUP_PLAIN)) {
        check(false, "a pop-up panel is made");
        return;
    }
    top.move(0, 0, 300, 100);
    check(fixed.create(top.hwnd()) && left.create(top.hwnd()) && right.create(top.hwnd()), "child panels are made");
    ozmsdk_layout_hlist_c* row = ozmsdk_layout_hlist_c::create();
    row->add(fixed.hwnd(), 100);
    row->add_separator(8);
    row->add(left.hwnd(), -1);
    row->add(right.hwnd(), -1);
    top.attach(row);
    RECT l = left.window_rect(), r = right.window_rect(), t = top.window_rect();
    check(l.right - l.left == 96 && r.right - r.left == 96, "the flexible windows are 96 pixels wide");
    check(l.left - t.left == 108 && r.left - t.left == 204, "placed one after the other after the gap");

    // Builders given up before attaching are freed; the windows they listed
    // stay, laid out by the layout the panel owns.
    ozmsdk_layout_vlist_c* column = ozmsdk_layout_vlist_c::create();
    column->add(left.hwnd(), 40);
    ozmsdk_layout_c::destroy(column);
    ozmsdk_layout_hlist_c* unused = ozmsdk_layout_hlist_c::create();
    unused->add(right.hwnd(), 10);
    ozmsdk_layout_c::destroy(unused);
    ozmsdk_layout_c::destroy(nullptr);
    check(IsWindow(left.hwnd()) && IsWindow(right.hwnd()), "freeing a builder leaves its windows");
    top.move(0, 0, 400, 100);
    l = left.window_rect();
    check(l.right - l.left == 146, "the attached layout still arranges the row");
}

}  // namespace

void client_plugin_and_window_checks() {
    plugin_library();
    layout_of_a_row();
}
