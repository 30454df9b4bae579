#pragma once
// The toolkit command behind an ozmsdk_cmd_ui_c: its three callbacks ask
// the client's.

#include "ui/cmd_ui.h"

class ozmsdk_cmd_ui_c;

class wrapped_cmd_ui_c : public cmd_ui_c {
public:
    explicit wrapped_cmd_ui_c(ozmsdk_cmd_ui_c* owner) : client(owner) {}

    // A client callback that throws counts as false, or as done.
    bool is_enabled() override;
    bool is_checked() override;
    void execute() override;

    ozmsdk_cmd_ui_c* client;
};
