#pragma once
// The engine's side of a client section: each callback of the frame loop
// calls the client object's override of the same role. A client callback
// that throws ends the engine's loop after this frame, since the client's
// state can no longer be trusted.

#include "rt/engine/os_section.h"

class ozmsdk_os_section_c;

class wrapped_os_section_c : public os_section_c {
public:
    wrapped_os_section_c(ozmsdk_os_section_c* owner, const char* section_name);

    void load() override;
    void unload() override;
    void begin_frame() override;
    void render_frame() override;
    void render_hud() override;
    void end_frame() override;
    // The client sees the low 8 bits of the scan code.
    void process_key(int32_t code, bool pressed) override;
    void process_keyboard() override;
    void process_mouse() override;
    void process_joystick(int32_t index) override;
    void transition() override;

    ozmsdk_os_section_c* owner;

private:
    template <typename F>
    void forward(F&& call);
};
