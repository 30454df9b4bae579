// The widgets without callbacks of their own: automation panel, bitmap
// view, output list, labels and toolbar.
#include "foundation/image/img.h"
#include "ozmsdk_app_wnd.h"
#include "ozmsdk_img.h"
#include "ozmsdk_pblock.h"
#include "ozmsdk_widgets.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_module.h"
#include "sdk/sdk_unwrap.h"
#include "sdk/wrapped_app_wnd.h"
#include "sdk/wrapped_cmd_ui.h"
#include "ui/bitmap_view.h"
#include "ui/output.h"
#include "ui/pblock_panel.h"
#include "ui/static.h"
#include "ui/toolbar.h"

namespace {

// The toolkit object a widget handle holds, as its own class.
template <typename T>
T* object_of(ozmsdk_win32_wnd_c* handle) {
    // Gives null when make_object failed, and callers then do nothing or return false or 0. The
    // cast assumes the handle's object was made as T.
    return static_cast<T*>(sdk_unwrap<win32_wnd_c>(handle));
}

// Builds T from the arguments, taken by value, as a widget's internal object. A throw gives null
// instead.
template <typename T, typename... A>
void* make_object(A... arguments) {
    return sdk_guarded<void*>(nullptr, [&] { return static_cast<win32_wnd_c*>(new T(arguments...)); });
}

}  // namespace

ozmsdk_win32_automation_c::ozmsdk_win32_automation_c() { internal = make_object<win32_automation_c>(); }

// Deleted through the same win32_wnd_c pointer type it was stored as.
ozmsdk_win32_automation_c::~ozmsdk_win32_automation_c() { delete static_cast<win32_wnd_c*>(internal); }

bool ozmsdk_win32_automation_c::create(HWND parent, void* block) {
    auto* panel = object_of<win32_automation_c>(this);
    // block must point at a pblock_c, as the overload below passes it.
    return panel && sdk_guarded(false, [&] {
               return panel->create(sdk_instance(), parent, static_cast<pblock_c*>(block), 0);
           });
}

bool ozmsdk_win32_automation_c::create(HWND parent, ozmsdk_pblock_c& block) {
    // Passes the block handle's internal pointer.
    return create(parent, block.get_internal());
}

void ozmsdk_win32_automation_c::change_pblock(ozmsdk_pblock_c& block) {
    auto* panel = object_of<win32_automation_c>(this);
    // The block's unwrapped pointer is passed on as it is.
    if (panel) sdk_guarded([&] { panel->change_pblock(sdk_unwrap<pblock_c>(&block)); });
}

void ozmsdk_win32_automation_c::enable(bool enabled) {
    if (auto* panel = object_of<win32_automation_c>(this)) panel->enable(enabled, 0);
}

int ozmsdk_win32_automation_c::inner_h() {
    auto* panel = object_of<win32_automation_c>(this);
    if (!panel) return 0;
    // The layout is redone at the current client width, so the height reflects the latest size. In
    // the widgets test, a block with four checks gives more than one with two rows.
    const POINT size = client_size();
    sdk_guarded([&] { panel->arrange(size.x); });
    // If arrange throws, the height from the last layout is returned.
    return panel->inner_h;
}

ozmsdk_win32_bitmap_c::ozmsdk_win32_bitmap_c() { internal = make_object<win32_bitmap_c>(); }

ozmsdk_win32_bitmap_c::~ozmsdk_win32_bitmap_c() { delete static_cast<win32_wnd_c*>(internal); }

bool ozmsdk_win32_bitmap_c::create(HWND parent, bool centred) {
    auto* view = object_of<win32_bitmap_c>(this);
    // The view is always framed, and top-left unless centred is asked for.
    const int32_t flags = WIN32_BITMAP_FRAMED | (centred ? 0 : WIN32_BITMAP_TOP_LEFT);
    return view && sdk_guarded(false, [&] { return view->create(sdk_instance(), parent, flags); });
}

void ozmsdk_win32_bitmap_c::set_image(ozmsdk_img_c& image) {
    auto* view = object_of<win32_bitmap_c>(this);
    const img_c* source = sdk_unwrap<img_c>(&image);
    // With no view or no image, the displayed image stays unchanged.
    if (view && source) sdk_guarded([&] { view->set_image(*source, true); });
}

void ozmsdk_win32_bitmap_c::set_bkg_red() {
    if (auto* view = object_of<win32_bitmap_c>(this)) view->set_bkg_red();
}

void ozmsdk_win32_bitmap_c::set_bkg_black() {
    if (auto* view = object_of<win32_bitmap_c>(this)) view->set_bkg_black();
}

void ozmsdk_win32_bitmap_c::set_bkg_white() {
    if (auto* view = object_of<win32_bitmap_c>(this)) view->set_bkg_white();
}

ozmsdk_win32_output_c::ozmsdk_win32_output_c() { internal = make_object<win32_output_c>(); }

ozmsdk_win32_output_c::~ozmsdk_win32_output_c() { delete static_cast<win32_wnd_c*>(internal); }

bool ozmsdk_win32_output_c::create(HWND parent) {
    auto* output = object_of<win32_output_c>(this);
    return output && sdk_guarded(false, [&] { return output->create(sdk_instance(), parent); });
}

void ozmsdk_win32_output_c::append(const char* text) {
    // A null text is appended as an empty one.
    if (auto* output = object_of<win32_output_c>(this)) sdk_guarded([&] { output->append(text ? text : ""); });
}

void ozmsdk_win32_output_c::reset() {
    if (auto* output = object_of<win32_output_c>(this)) output->reset();
}

ozmsdk_win32_static_c::ozmsdk_win32_static_c() { internal = make_object<win32_static_c>(); }

ozmsdk_win32_static_c::~ozmsdk_win32_static_c() { delete static_cast<win32_wnd_c*>(internal); }

bool ozmsdk_win32_static_c::create(HWND parent, const char* text) {
    auto* label = object_of<win32_static_c>(this);
    // Plain create passes flags 0. create_static below sets plain and framed, and centred only on
    // request.
    return label && sdk_guarded(false, [&] { return label->create(sdk_instance(), parent, text ? text : "", 0); });
}

bool ozmsdk_win32_static_c::create_static(HWND parent, const char* text, bool centred) {
    auto* label = object_of<win32_static_c>(this);
    const int32_t flags = WIN32_STATIC_PLAIN | WIN32_STATIC_FRAMED | (centred ? WIN32_STATIC_CENTER : 0);
    return label && sdk_guarded(false, [&] { return label->create(sdk_instance(), parent, text ? text : "", flags); });
}

ozmsdk_win32_toolbar_c::ozmsdk_win32_toolbar_c(int button_width, int button_height, bool logo) {
    // The button sizes are narrowed to int32_t.
    internal = make_object<win32_toolbar_c>(int32_t(button_width), int32_t(button_height), logo);
}

ozmsdk_win32_toolbar_c::~ozmsdk_win32_toolbar_c() { delete static_cast<win32_wnd_c*>(internal); }

bool ozmsdk_win32_toolbar_c::create(ozmsdk_app_wnd_c* app, HWND parent, bool captions) {
    auto* toolbar = object_of<win32_toolbar_c>(this);
    if (!toolbar) return false;
    // Style 1 is always set, and icons-only is added when captions is false.
    const int32_t style = captions ? 1 : 1 | WIN32_TOOLBAR_ICONS_ONLY;
    auto* application = sdk_unwrap<wrapped_win32_app_wnd_c>(app);
    return sdk_guarded(false, [&] {
        // Made for the application window when app wraps one, otherwise as a standalone toolbar
        // with the module instance.
        return application ? toolbar->create_for_app(application, parent, style)
                           : toolbar->create(sdk_instance(), parent, style);
    });
}

void ozmsdk_win32_toolbar_c::add(ozmsdk_cmd_ui_c* command) {
    auto* toolbar = object_of<win32_toolbar_c>(this);
    auto* inner = sdk_unwrap<wrapped_cmd_ui_c>(command);
    // A command that wraps no wrapped_cmd_ui_c is ignored.
    if (toolbar && inner) sdk_guarded([&] { toolbar->add(inner); });
}

void ozmsdk_win32_toolbar_c::add_separator() {
    if (auto* toolbar = object_of<win32_toolbar_c>(this)) toolbar->add_separator();
}
