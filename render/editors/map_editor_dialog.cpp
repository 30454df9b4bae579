/*
 * Builds and runs the map editor dialog. wm_initdialog lays out nested vertical and horizontal
 * lists of child windows, then builds the toolbars, the two parameter panels and the first
 * preview, in that order. The toolbar commands are function-local singletons shared by every
 * dialog; each points through user_data at whichever editor built its toolbars last, and the
 * destructor clears that pointer when it is still this dialog. turn_into swaps the map's submap
 * and rebuilds its panels and preview around the new one. The submap's editor field links it back
 * to this dialog.
 */
#include "render/editors/map_editor_dialog.h"

#include <initializer_list>

#include "foundation/image/img.h"
#include "render/material/submap_picture_job.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/layout_list.h"
#include "ui/pblock/pchange.h"
#include "ui/pblocky_panel.h"
#include "ui/wnd_calls.h"

namespace {

// The dialog's commands act on the editor that built its toolbars last.
class map_turn_into_c : public cmd_ui_c {
public:
    explicit map_turn_into_c(int32_t kind) : type(kind) {}
    void execute() override {
        // A null user_data makes the command a no-op, which is what happens once its dialog is
        // gone.
        if (user_data) static_cast<map_editor_dialog_c*>(user_data)->turn_into(type);
    }
    int32_t type;
};

class map_reload_c : public cmd_ui_c {
public:
    void execute() override {
        if (user_data) static_cast<map_editor_dialog_c*>(user_data)->reload();
    }
};

struct turn_into_t {
    int32_t type;
    int32_t icon;
    const char* caption;
    const char* tooltip;
};

// The table order is the toolbar order, so toolbar_command(kinds, k) runs entry k. Bitmap comes
// first and is set apart by a separator.
constexpr turn_into_t turn_intos[] = {
    {SUBMAP_BITMAP, 296, "Bitmap", "Turn into bitmap map"},
    {SUBMAP_CHECKER, 299, "Checker", "Turn into checker map"},
    {SUBMAP_NOISE, 300, "Noise", "Turn into noise map"},
    {SUBMAP_GRADIENT, 302, "Gradient", "Turn into gradient map"},
    {SUBMAP_ROTATION, 318, "Rotation", "Turn into rotation map"},
    {SUBMAP_DIRT, 312, "Dirt", "Turn into dirt map"},
    {SUBMAP_COLORGEN, 297, "Colorgen", "Turn into colorgen map"},
};
constexpr int32_t turn_into_count = int32_t(std::size(turn_intos));

map_turn_into_c* turn_into_command(int32_t k) {
    // These are built on the first call and live for the whole program. The initializer must list
    // exactly turn_into_count entries, in table order.
    static map_turn_into_c commands[turn_into_count] = {
        map_turn_into_c(turn_intos[0].type), map_turn_into_c(turn_intos[1].type), map_turn_into_c(turn_intos[2].type),
        map_turn_into_c(turn_intos[3].type), map_turn_into_c(turn_intos[4].type), map_turn_into_c(turn_intos[5].type),
        map_turn_into_c(turn_intos[6].type)};
    return &commands[k];
}

map_reload_c* reload_command() {
    static map_reload_c command;
    return &command;
}

// Format ids below 5 give 8 bits, ids 5 to 12 give 16 bits, and anything higher gives 32. For
// example, 4 gives 8, 12 gives 16 and 13 gives 32.
int32_t bits_per_channel(int32_t format) { return format < 5 ? 8 : format <= 12 ? 16 : 32; }

}  // namespace

str_c map_editor_format_line(int32_t format) {
    const char* name = img_format_name(format);
    const int32_t channels = img_format_channels(format);
    // A single channel prints a space where the plural "s" would go, so the column stays aligned:
    // "1 channel   x". A format with no name prints an empty name.
    return str_c("  FORMAT_%s:  %d channel%c  x  %d bits/channel", name ? name : "", channels,
                 channels >= 2 ? 's' : ' ', bits_per_channel(format));
}

str_c map_editor_range_line(float max_luminance) {
    // One decimal place, so 12.34 shows as 12.3.
    return str_c("  Dynamic Range:  MaxLum = %.1f", double(max_luminance));
}

map_editor_dialog_c::~map_editor_dialog_c() {
    release_submap();
    for (int32_t k = 0; k < turn_into_count; ++k)
        if (turn_into_command(k)->user_data == this) turn_into_command(k)->user_data = nullptr;
    if (reload_command()->user_data == this) reload_command()->user_data = nullptr;
}

void map_editor_dialog_c::release_submap() {
    lvx_submap_c* submap = map->submap.get();
    // The link is cleared only when it points here, so another editor registered on the submap
    // keeps it. The panels are destroyed either way.
    if (submap->editor == this) submap->editor = nullptr;
    pblocky_destroy_panels(submap);
}

int32_t map_editor_dialog_c::wm_initdialog() {
    auto vertical = [] { return new win32_vlist_c; };
    auto horizontal = [] { return new win32_hlist_c; };
    outer.create(instance, hwnd, "", OZMSDK_WND_CHILD);
    auto* whole = vertical();
    layout_fill(whole, outer.hwnd);
    attach(whole);

    body.create(instance, outer.hwnd, "", OZMSDK_WND_CHILD);
    strip.create(instance, outer.hwnd, "", OZMSDK_WND_CHILD);
    // With no second caption the strip gets no cancel button, only "&Accept".
    strip.create_buttons(instance, "&Accept", nullptr, 32);
    auto* column = vertical();
    layout_fixed(column, nullptr, 4);
    layout_fill(column, body.hwnd);
    layout_fixed(column, nullptr, 20);
    layout_fixed(column, strip.hwnd, 32);
    layout_fixed(column, nullptr, 20);
    outer.attach(column);

    left.create(instance, body.hwnd, "", OZMSDK_WND_CHILD);
    right.create(instance, body.hwnd, "", OZMSDK_WND_CHILD);
    auto* across = horizontal();
    layout_fixed(across, nullptr, 4);
    // The left column, which holds the kind toolbar and both panel hosts, is fixed at 488 pixels.
    // The right column takes the rest.
    layout_fixed(across, left.hwnd, 488);
    layout_fixed(across, nullptr, 4);
    layout_fill(across, right.hwnd);
    layout_fixed(across, nullptr, 4);
    body.attach(across);

    kinds.create(instance, left.hwnd, WIN32_TOOLBAR_ICONS_ONLY | 1);
    resources.create(instance, right.hwnd, WIN32_TOOLBAR_ICONS_ONLY | 1);

    panel_area.create(instance, left.hwnd, "", OZMSDK_WND_CHILD);
    auto* panels = vertical();
    layout_fixed(panels, nullptr, 4);
    layout_fixed(panels, kinds.hwnd, 40);
    layout_fixed(panels, nullptr, 4);
    layout_fill(panels, panel_area.hwnd);
    left.attach(panels);
    host_a.create(instance, panel_area.hwnd, "", OZMSDK_WND_CHILD);
    host_b.create(instance, panel_area.hwnd, "", OZMSDK_WND_CHILD);
    auto* hosts = horizontal();
    layout_fill(hosts, host_a.hwnd);
    layout_fixed(hosts, nullptr, 4);
    layout_fill(hosts, host_b.hwnd);
    panel_area.attach(hosts);

    heading.create(instance, right.hwnd, "Submap preview", 0);
    range_line.create(instance, right.hwnd, "", WIN32_STATIC_PLAIN | WIN32_STATIC_FRAMED);
    format_line.create(instance, right.hwnd, "", WIN32_STATIC_PLAIN | WIN32_STATIC_FRAMED);
    preview.create(instance, right.hwnd, WIN32_BITMAP_FRAMED);
    auto* shown = vertical();
    layout_fixed(shown, nullptr, 4);
    layout_fixed(shown, resources.hwnd, 40);
    layout_fixed(shown, nullptr, 4);
    layout_fixed(shown, heading.hwnd, 20);
    layout_fixed(shown, nullptr, 4);
    layout_fixed(shown, range_line.hwnd, 17);
    layout_fixed(shown, nullptr, 4);
    layout_fill(shown, preview.hwnd);
    layout_fixed(shown, nullptr, 4);
    layout_fixed(shown, format_line.hwnd, 17);
    right.attach(shown);

    // The toolbars and panels need the hosts laid out above. update_preview needs the lines and
    // the preview window to exist. Every window is shown only after all three steps.
    build_toolbars();
    build_panels();
    update_preview();
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{
             &outer, &body, &strip, &left, &right, &kinds, &resources, &panel_area, &host_a, &host_b, &heading,
             &range_line, &format_line, &preview})
        win32_show(window->hwnd, 1);
    return 0;
}

// The commands show their pictures again and act on this editor. The
// toolbars have their height by now: buttons are placed as they come.
void map_editor_dialog_c::build_toolbars() {
    for (int32_t k = 0; k < turn_into_count; ++k) {
        map_turn_into_c* command = turn_into_command(k);
        command->create(turn_intos[k].icon, turn_intos[k].caption, turn_intos[k].tooltip);
        // The last dialog to build its toolbars takes over the shared commands.
        command->user_data = this;
        kinds.add(command);
        // The separator follows only the first (bitmap) button.
        if (k == 0) kinds.add_separator();
    }
    reload_command()->create(166, "Reload", "Reload map resource");
    reload_command()->user_data = this;
    resources.add(reload_command());
}

// Panels left by an earlier run on the same submap go first.
void map_editor_dialog_c::build_panels() {
    lvx_submap_c* submap = map->submap.get();
    // The editor is set before the old panels are destroyed and new ones created, so the submap
    // reports to this dialog from the start.
    submap->editor = this;
    pblocky_destroy_panels(submap);
    // The first panel goes into host_a and the second into host_b, giving the two side-by-side
    // columns.
    pblocky_create_panel(submap, instance, host_a.hwnd, false, 0, 0, 1);
    pblocky_create_panel(submap, instance, host_b.hwnd, false, 1, 2, -1);
}

void map_editor_dialog_c::update_preview() {
    const lvx_submap_c& submap = *map->submap;
    // The picture is asked of the worker and arrives later. The two text lines below are set at
    // once.
    if (preview.hwnd) preview.pictures.request(submap_picture_job(submap, MAP_EDITOR_PREVIEW_SIZE));
    // The picture shown until a picked file's arrives.
    win32_set_window_text(range_line.hwnd, submap.reading()
                                               ? MAP_EDITOR_READING
                                               : map_editor_range_line(submap.get_max_luminance()).c_str());
    win32_set_window_text(format_line.hwnd, map_editor_format_line(submap.get_format()).c_str());
}

void map_editor_dialog_c::refuse_image(const char* path, const char* reasons) {
    // The text starts with MAP_EDITOR_REFUSED, followed by a blank line, the path and the reasons.
    const str_c text("%s\n\n%s\n%s", MAP_EDITOR_REFUSED, path, reasons);
    win32_failure_box(hwnd, text.c_str(), MAP_EDITOR_TITLE);
}

void map_editor_dialog_c::turn_into(int32_t type) {
    // The old submap must release its panels and its editor link before create_submap replaces
    // map->submap.
    release_submap();
    map->create_submap(type);
    // This rebuilds the panels on the new submap and registers this dialog as its editor again.
    build_panels();
    update_preview();
    pchange_report();  // the user's edit of the map
}

// Acts on whatever submap is current at the moment, so it stays correct after a turn_into.
void map_editor_dialog_c::reload() { map->submap->reload(); }
