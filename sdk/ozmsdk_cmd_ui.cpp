/*
 * Backs the SDK command handle with a wrapped_cmd_ui_c kept in internal and made by the
 * constructor. Each method unwraps it first, and when there is none it does nothing or returns
 * null.
 */
#include "ozmsdk_cmd_ui.h"

#include <memory>

#include "foundation/image/img.h"
#include "sdk/sdk_guard.h"
#include "sdk/sdk_unwrap.h"
#include "sdk/wrapped_cmd_ui.h"

ozmsdk_cmd_ui_c::ozmsdk_cmd_ui_c() {
    internal = sdk_guarded<void*>(nullptr, [this] { return new wrapped_cmd_ui_c(this); });
}

ozmsdk_cmd_ui_c::~ozmsdk_cmd_ui_c() { delete static_cast<wrapped_cmd_ui_c*>(internal); }

void ozmsdk_cmd_ui_c::create(ICON_ID icon, const char* caption, const char* tooltip) {
    auto* command = sdk_unwrap<wrapped_cmd_ui_c>(this);
    if (!command) return;
    sdk_guarded([&] {
        // The toolkit's icon numbers are bounded by their strips: an icon
        // number beyond its strip leaves the command without an icon.
        auto made = std::make_unique<img_c>();
        const bool found = made->create_icon(icon);
        // The old icon is freed in either case; an icon that was not found is freed by the
        // unique_ptr instead of being kept.
        delete command->icon;
        command->icon = found ? made.release() : nullptr;
        if (caption) command->caption.set(caption);
        // With no tooltip the current caption is used, which is the earlier caption when caption
        // is null too.
        command->tooltip.set(tooltip ? tooltip : command->caption.c_str());
    });
}

void ozmsdk_cmd_ui_c::set_data(void* data) {
    if (auto* command = sdk_unwrap<wrapped_cmd_ui_c>(this)) command->user_data = data;
}

void* ozmsdk_cmd_ui_c::get_data() {
    auto* command = sdk_unwrap<wrapped_cmd_ui_c>(this);
    return command ? command->user_data : nullptr;
}
