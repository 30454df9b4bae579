/*
 * Builds horizontal and vertical window lists for the SDK and hands them over to windows. Each
 * list handle owns its layout until sdk_take_layout detaches it, and sdk_attach_layout then gives
 * the layout to a window or deletes it. Items go through one helper that puts the size on the axis
 * the list runs along.
 */
#include "ozmsdk_cmd_ui.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_layout.h"
#include "ui/layout_list.h"
#include "ui/wnd.h"

namespace {

constexpr int32_t item_weight = 50;

// A window, or a gap without one, of a fixed size along the list when size
// is at least 0, else flexible; it spans the list's full breadth.
void add_item(void* layout, HWND window, int size, int32_t fixed_flag) {
    auto* list = static_cast<win32_layout_c*>(layout);
    if (!list) return;
    const bool fixed = size >= 0;
    const int32_t along = fixed ? size : 0;
    // The flag gives the axis. A fixed width means an hlist, so the size goes in the width slot;
    // for a vlist it goes in the height slot.
    const bool horizontal = fixed_flag == WIN32_LAYOUT_FIXED_WIDTH;
    sdk_guarded([&] {
        list->add(window, fixed ? fixed_flag : 0, 0, horizontal ? along : 0, horizontal ? 0 : along, item_weight, 0, 0);
    });
}

}  // namespace

void* sdk_take_layout(ozmsdk_layout_c* layout) {
    if (!layout) return nullptr;
    void* taken = layout->get_internal();
    // Clearing internal first keeps the wrapper's destructor from deleting the list, which now
    // belongs to the caller.
    layout->internal = nullptr;
    delete layout;
    return taken;
}

void sdk_attach_layout(win32_wnd_c* window, ozmsdk_layout_c* layout) {
    auto* taken = static_cast<win32_layout_c*>(sdk_take_layout(layout));
    // When there is no window to take the list, it is deleted instead of left without an owner.
    if (window)
        window->attach(taken);
    else
        delete taken;
}

ozmsdk_layout_c::ozmsdk_layout_c() = default;

ozmsdk_layout_c::~ozmsdk_layout_c() { delete static_cast<win32_layout_c*>(internal); }

void ozmsdk_layout_c::destroy(ozmsdk_layout_c* layout) { delete layout; }

ozmsdk_layout_hlist_c::ozmsdk_layout_hlist_c() {
    internal = sdk_guarded<void*>(nullptr, [] { return static_cast<win32_layout_c*>(new win32_hlist_c); });
}

ozmsdk_layout_hlist_c::~ozmsdk_layout_hlist_c() = default;

ozmsdk_layout_hlist_c* ozmsdk_layout_hlist_c::create() {
    return sdk_guarded<ozmsdk_layout_hlist_c*>(nullptr, [] { return new ozmsdk_layout_hlist_c; });
}

void ozmsdk_layout_hlist_c::add(HWND window, int width) { add_item(get_internal(), window, width, WIN32_LAYOUT_FIXED_WIDTH); }

void ozmsdk_layout_hlist_c::add_separator(int width) {
    // Negative widths are clamped to 0, so a separator is always a fixed gap and never flexible.
    add_item(get_internal(), nullptr, width < 0 ? 0 : width, WIN32_LAYOUT_FIXED_WIDTH);
}

ozmsdk_layout_vlist_c::ozmsdk_layout_vlist_c() {
    internal = sdk_guarded<void*>(nullptr, [] { return static_cast<win32_layout_c*>(new win32_vlist_c); });
}

ozmsdk_layout_vlist_c::~ozmsdk_layout_vlist_c() = default;

ozmsdk_layout_vlist_c* ozmsdk_layout_vlist_c::create() {
    return sdk_guarded<ozmsdk_layout_vlist_c*>(nullptr, [] { return new ozmsdk_layout_vlist_c; });
}

void ozmsdk_layout_vlist_c::add(HWND window, int height) {
    add_item(get_internal(), window, height, WIN32_LAYOUT_FIXED_HEIGHT);
}

void ozmsdk_layout_vlist_c::add_separator(int height) {
    add_item(get_internal(), nullptr, height < 0 ? 0 : height, WIN32_LAYOUT_FIXED_HEIGHT);
}
