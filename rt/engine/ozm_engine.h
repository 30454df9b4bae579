#pragma once
// The real-time engine. One object owns the graphics window with its back
// end, the input and sound devices, the sections, the console, the engine
// camera, a random-number generator, the frame clock and the queue of
// pending console lines. Ignition brings it up from a start record or from
// a configuration file and runs the frame loop on the calling thread until
// "quit" or "exit"; every stage of a frame runs on that one thread. One
// engine object runs its loop once; its owner deletes it.

#include <deque>
#include <string>

#include "rt/engine/console.h"
#include "rt/engine/engine_clock.h"
#include "rt/engine/engine_params.h"
#include "rt/engine/os_section.h"
#include "rt/hal/input_device.h"
#include "rt/hal/input_state.h"
#include "rt/hal/sound_device.h"
#include "rt/math/mersenne.h"
#include "rt/scene/camera.h"

class hal_wnd_c;
class trace_c;

class ozm_engine_c : public console_owner_c {
public:
    ozm_engine_c();
    ozm_engine_c(const ozm_engine_c&) = delete;
    ozm_engine_c& operator=(const ozm_engine_c&) = delete;
    // Shuts the window's device down and deletes everything create made;
    // safe after a create that failed half-way.
    ~ozm_engine_c() override;

    // Called once the devices are up, before the first frame; a client
    // engine adds its sections here. False stops the ignition.
    virtual bool init() { return true; }
    // Called once after the loop.
    virtual bool dispose() { return true; }

    // Brings the window and the devices up; the record's hal and spec are
    // settled and the controllers that failed cleared. False when a back
    // end asked for by name is missing.
    bool create(trace_c& log, ozmsdk_engine_params_t& params);
    // create, init, the frame loop from section 0 until a quit, then the
    // section unloaded and dispose. False, with an error line, when create
    // or init fails or no section was added; no frame runs then.
    bool ignition(trace_c& log, ozmsdk_engine_params_t& params);
    // The record read from the configuration file (engine_config_read),
    // its consoleDef lines queued, then ignition. The log goes to log_path,
    // or when it is null to the user's own log file (engine_log_path); it
    // is written anew by every run.
    bool ignition_config(const char* path, HINSTANCE instance, int32_t controllers, const char* log_path = nullptr);

    // The frame stages.
    void prc_time(uint64_t previous, uint64_t current);
    void prc_controllers();
    void prc_commands();

    // A copy of the line, run in the next frame's command stage.
    void add_pending_cmd(const char* text);
    // Starts the console's fade when its open state changes.
    void set_console_open(bool open);
    void freeze(bool on) { frozen = on; }
    void suspend();
    void resume();
    void reset_frame();

    void console_changed(console_c& changed) override;
    void console_quit() override { quit = true; }

    hal_wnd_c* hal_wnd = nullptr;  // owned
    os_c* os = nullptr;            // owned
    console_c* console = nullptr;  // owned
    ozmsdk_engine_params_t params{};
    bool quit = false;
    bool frozen = false;
    ozm_camera_c camera;
    ozmsdk_mersenne_c mt;  // seeded with 5489, then with the start time
    engine_clock_c clock;
    dsound_c* sound = nullptr;  // owned
    dinput_c* input = nullptr;  // owned
    key_state_t keys{};
    mouse_state_t mouse{};
    joystick_state_t joysticks[joysticks_max]{};
    std::deque<std::string> pending;

private:
    void run_frame(uint64_t& previous);
    void profile(const char* name, int32_t kind, float ms);
    float ms_since(uint64_t start) const;

    // The HUD, present and transition of the last pass, profiled in the next.
    float last_hud = 0, last_present = 0, last_transition = 0;
};

// The engine's log file of this user: "trace.txt" in the folder
// "lumivexon" of the local application data, made when missing; beside the
// program when there is no such folder.
std::string engine_log_path();
