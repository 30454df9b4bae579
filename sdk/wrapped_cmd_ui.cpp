/*
 * Each toolkit command callback calls the client's own under sdk_guarded, so client exceptions end
 * here.
 */
#include "sdk/wrapped_cmd_ui.h"

#include "ozmsdk_cmd_ui.h"
#include "sdk/sdk_guard.h"

bool wrapped_cmd_ui_c::is_enabled() {
    return sdk_guarded(false, [this] { return client->is_enabled(); });
}

bool wrapped_cmd_ui_c::is_checked() {
    return sdk_guarded(false, [this] { return client->is_checked(); });
}

void wrapped_cmd_ui_c::execute() {
    sdk_guarded([this] { client->execute(); });
}
