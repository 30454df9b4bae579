/*
 * Starts and runs the engine on Windows. ignition_config reads a config file into a zeroed
 * parameter record and queues its command lines. ignition then runs create, create_resources and
 * init in that order, stops at the first failure, and loops run_frame until quit is set. create
 * picks a window back end, creates the OS, sound and input objects, and writes the back end and
 * spec actually used back into both the caller's record and params. Each frame pumps window
 * messages and then, unless frozen, runs time, controllers, commands and the current section's
 * stages around the HUD and present, timing each stage for the back end's profiler.
 */
#include "rt/engine/ozm_engine.h"

#include <windows.h>

#include <x86intrin.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/clock.h"
#include "foundation/cpu.h"
#include "foundation/os.h"
#include "foundation/trace.h"
#include "rt/engine/engine_config.h"
#include "rt/engine/engine_vars.h"
#include "rt/hal/hal_wnd_dx10.h"
#include "rt/hal/hal_wnd_dx9.h"
#include "rt/hal/hal_wnd_layout.h"
#include "rt/hal/hal_wnd_ogl.h"
#include "rt/hal/input_device.h"
#include "rt/hal/sound_device.h"
#include "rt/hal/rtrt/hal_wnd_rtrt.h"
#include "rt/hal/scancode.h"

namespace {

// Index into the keyboard state that prc_controllers checks every frame to open or close the
// console.
constexpr int32_t console_key = 41;  // the key left of 1

// The window of the back end the record asks for; null, after an error
// line and a message box, when a back end asked for by name is missing.
hal_wnd_c* make_window(trace_c& log, const ozmsdk_engine_params_t& params) {
    const HINSTANCE instance = static_cast<HINSTANCE>(params.hinstance);
    // Logs the text, shows it in a message box parented on the caller's window, and returns null
    // so that create fails.
    const auto missing = [&](const char* text) -> hal_wnd_c* {
        log.error("%s", text);
        MessageBoxA(static_cast<HWND>(params.hwnd), text, engine_banner(), MB_ICONERROR | MB_OK);
        return nullptr;
    };
    switch (params.hal) {
    // Autodetect tries DX10, then DX9, and falls back to the RTRT window without any availability
    // check; OpenGL is never checked, and any unknown value also gets RTRT.
    case OZMSDK_HAL_AUTODETECT:
        if (hal_c::available_dx10()) return new hal_wnd_dx10_c(instance);
        if (hal_c::available_dx9()) return new hal_wnd_dx9_c(instance);
        return new hal_wnd_rtrt_c(instance);
    case OZMSDK_HAL_DX9C:
        return hal_c::available_dx9() ? new hal_wnd_dx9_c(instance) : missing("Could not init the DX9 HAL");
    case OZMSDK_HAL_DX10:
        return hal_c::available_dx10() ? new hal_wnd_dx10_c(instance) : missing("Could not init the DX10 HAL");
    case OZMSDK_HAL_OPENGL:
        return new hal_wnd_ogl_c(instance);
    default:
        return new hal_wnd_rtrt_c(instance);
    }
}

// Unknown kinds report RTRT, which matches make_window's default.
const char* console_hal_line(int32_t kind) {
    switch (kind) {
    case OZMSDK_HAL_DX9C: return "hal: DX9";
    case OZMSDK_HAL_DX10: return "hal: DX10";
    case OZMSDK_HAL_OPENGL: return "hal: OGL";
    default: return "hal: RTRT";
    }
}

}  // namespace

// Uses a folder under LOCALAPPDATA only when the variable is set, non-empty and the folder can be
// created. Otherwise it puts trace.txt beside the executable, or gives a bare relative "trace.txt"
// when the module path has no separator, for example when GetModuleFileNameA returns 0.
std::string engine_log_path() {
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) {
        const std::string folder = std::string(local) + "\\lumivexon";
        if (os_make_directories(folder.c_str())) return folder + "\\trace.txt";
    }
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program, length);
    const size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "trace.txt";
}

// Pending commands are dropped first, and the back end is shut down before post forgets its
// handles. Owned objects go before the window. hal is only cleared, because create takes it from
// the window rather than allocating it.
ozm_engine_c::~ozm_engine_c() {
    pending.clear();
    if (hal_wnd) hal_wnd->shutdown();
    post.forget();  // its targets and shaders went with the device
    delete_owned();
    delete hal_wnd;
    hal_wnd = nullptr;
    hal = nullptr;
    delete sound;
    sound = nullptr;
    delete input;
    input = nullptr;
}

bool ozm_engine_c::create(trace_c& log, ozmsdk_engine_params_t& record) {
    log.reset();
    // Kept only while ignition runs; forget_log_t clears it on every return path.
    running_log = &log;
    log.printf("Quorvane OZM");
    log.printf("Virtual Reality engine");
    log.printf("Written by the Quorvane team");
    log.printf("Copyright (c) 2026 Quorvane");
    log.printf("Quorvane on the web");
    log.printf(" ");

    // Every later stage runs on this thread, on the first processor.
    SetThreadAffinityMask(GetCurrentThread(), 1);
    console = new console_c(this);

    cpu_identify();
    // This rate is the divisor in ms_since, so every profiled time depends on it.
    clock.cpu_hz = cpu_clock_hz();
    const double mhz = double(clock.cpu_hz) / 1000000.0;
    log.printf("CPU description");
    log.printf("---------------");
    log.printf("%s", "");
    log.printf("- %s", cpu_info().vendor);
    log.printf("- %s", cpu_info().brand);
    log.printf("- Running @ %0.2f MHz", mhz);
    log.printf("%s", "");
    console->add_line(CONSOLE_INFO, " --");
    console->add_line(CONSOLE_INFO, "cpu: %s running @ %0.2f MHz", cpu_info().vendor, mhz);

    hal_wnd = make_window(log, record);
    // Returning here leaves sound and input null; the destructor deletes them anyway, which is
    // harmless on null.
    if (!hal_wnd) return false;
    console->add_line(CONSOLE_INFO, "%s", console_hal_line(hal_wnd->hal_kind()));

    os = new os_c;
    sound = new dsound_c;
    input = new dinput_c;

    // A back end that cannot start reports by its own message box.
    hal_wnd->init_api();
    hal_wnd->width = record.width;
    hal_wnd->height = record.height;
    hal_wnd->create_device(record.window_mode, static_cast<HWND>(record.hwnd));
    hal_wnd->set_log(&log);
    // Read after create_device and may be null, which is why helper is built only when it is set.
    hal = hal_wnd->hal;
    log.printf("Initializing 3D API");
    log.printf("-------------------");
    log.printf("%s", "");
    log.printf("- %s HAL initialized", hal_kind_name(hal_wnd->hal_kind()));
    log.printf("%s", "");

    log.printf("Initializing devices");
    log.printf("--------------------");
    log.printf("%s", "");
    const HINSTANCE instance = static_cast<HINSTANCE>(record.hinstance);
    // The results of dsound_start and dinput_start only decide the console lines; create does not
    // fail on them.
    if (dsound_start(*sound, instance, hal_wnd->hwnd, log))
        console->add_line(CONSOLE_INFO, "dev: DirectSound initialized");
    // The controllers that fail are cleared from the caller's record.
    if (dinput_start(*input, instance, hal_wnd->hwnd, record.controllers, log))
        console->add_line(CONSOLE_INFO, "dev: DirectInput initialized");
    log.printf("%s", "");
    // These lines read the record after dinput_start, so they list only the controllers that are
    // still set.
    if (record.controllers & INPUT_DEVICE_KEYBOARD) log.printf("- Keyboard controller initialized");
    if (record.controllers & INPUT_DEVICE_MOUSE) log.printf("- Mouse controller initialized");
    if (record.controllers & INPUT_DEVICE_JOYSTICKS) log.printf("- Joystick controller initialized");
    log.printf("- System ready");
    log.printf("%s", "");
    console->add_line(CONSOLE_INFO, " --");

    engine_vars_from_hud_flags(*console, record.hud_flags);
    if (hal) helper = new ozm_engine_helper_c(hal, mvp, &res);
    clock.start_time = get_tick_count64();

    // A spec of 0 means 4. DX9 and OpenGL cap it at 3, so both 0 and 5 become 3 there, while DX10
    // and RTRT keep the value as given.
    if (record.spec == 0) record.spec = 4;
    switch (hal_wnd->hal_kind()) {
    case OZMSDK_HAL_DX9C:
        // The record's hal is rewritten to the back end in use, so for example AUTODETECT becomes
        // DX10 when that is available.
        record.hal = OZMSDK_HAL_DX9C;
        record.spec = std::min(record.spec, 3);
        break;
    case OZMSDK_HAL_DX10: record.hal = OZMSDK_HAL_DX10; break;
    case OZMSDK_HAL_OPENGL:
        record.hal = OZMSDK_HAL_OPENGL;
        record.spec = std::min(record.spec, 3);
        break;
    default: record.hal = OZMSDK_HAL_RTRT; break;
    }
    // Later code reads params rather than the record: hal, controllers, hud_flags, window_mode and
    // msaa all come from this copy.
    params = record;
    // Seeded from the start tick, truncated to int.
    mt.srand(int(clock.start_time));
    return true;
}

// Returns false on any failed stage without calling dispose; dispose runs only after the frame
// loop ends.
bool ozm_engine_c::ignition(trace_c& log, ozmsdk_engine_params_t& record) {
    // The log belongs to the caller and may go once ignition returns: the
    // engine, its window and its back end forget it then.
    struct forget_log_t {
        ozm_engine_c& engine;
        ~forget_log_t() {
            engine.running_log = nullptr;
            if (engine.hal_wnd) engine.hal_wnd->set_log(nullptr);
        }
    } forget_log{*this};
    if (!create(log, record)) {
        log.error("Could not create engine");
        return false;
    }
    if (!create_resources()) {
        log.error("Could not alloc engine resources");
        return false;
    }
    if (!init()) {
        log.error("Could not initialize engine");
        return false;
    }
    // init must have added at least one section, because section 0 is activated next.
    if (os->sections.empty()) {
        log.error("Could not start engine: no section added");
        return false;
    }
    // Seeds the previous-frame timestamp so that the first prc_time measures from just before the
    // loop.
    uint64_t previous = __rdtsc();
    os->activate(0);
    // An embedded window leaves the system cursor as it is.
    const bool own_cursor = params.window_mode != HAL_WND_EMBEDDED;
    if (own_cursor) ShowCursor(FALSE);
    while (!quit) run_frame(previous);
    if (own_cursor) ShowCursor(TRUE);
    os->activate(-1);
    dispose();
    return true;
}

// Config lines are queued as pending commands before ignition starts. The trace file lives only
// for this call, which matches ignition dropping the log when it returns.
bool ozm_engine_c::ignition_config(const char* path, void* instance, int32_t controllers, const char* log_path) {
    const std::string log_file = log_path ? std::string(log_path) : engine_log_path();
    trace_file_c log(log_file.c_str());
    ozmsdk_engine_params_t record{};
    record.hinstance = instance;
    record.controllers = controllers;
    std::vector<std::string> lines;
    engine_config_read(path, record, lines);
    for (const std::string& line : lines) add_pending_cmd(line.c_str());
    return ignition(log, record);
}

void ozm_engine_c::profile(const char* name, int32_t kind, float ms) {
    // Does nothing when there is no window or back end yet.
    if (hal_wnd && hal_wnd->hal) hal_wnd->hal->profile_mark(name, kind, ms);
}

float ozm_engine_c::ms_since(uint64_t start) const {
    // Converts timestamp ticks to milliseconds using the measured rate; for example, 3,000,000
    // ticks at 3 GHz is 1 ms.
    return float(double(__rdtsc() - start) * 1000.0 / double(clock.cpu_hz));
}

void ozm_engine_c::run_frame(uint64_t& previous) {
    reset_frame();
    uint64_t start = __rdtsc();
    MSG message;
    // Messages are drained even while frozen, so the window keeps responding.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    profile("ozm::message_pump", 1, ms_since(start));
    // Read after the pump, so the pump's time counts toward this frame's interval.
    const uint64_t current = __rdtsc();
    if (frozen) {
        // While frozen, no time, input or drawing is processed and frame_cnt stays the same.
        Sleep(50);
    } else {
        start = __rdtsc();
        prc_time(previous, current);
        profile("ozm::prc_time", 1, ms_since(start));
        start = __rdtsc();
        prc_controllers();
        profile("ozm::prc_controllers", 1, ms_since(start));
        start = __rdtsc();
        prc_commands();
        profile("ozm::prc_commands", 1, ms_since(start));
        start = __rdtsc();
        hal_wnd->begin_frame();
        profile("wnd::begin_frame", 1, ms_since(start));

        // A section may switch sections in any stage; with none current the
        // section stages are left out.
        const uint64_t render_start = __rdtsc();
        // Marks of kind 0 and kind 2 bracket a named span, as with ozm::render_frame here; kind 1
        // records a single timed stage.
        profile("ozm::render_frame", 0, 0);
        start = __rdtsc();
        if (os_section_c* section = os->current_section()) section->begin_frame();
        profile("oss::begin_frame", 1, ms_since(start));
        profile("oss::render_frame", 0, 0);
        start = __rdtsc();
        if (os_section_c* section = os->current_section()) section->render_frame();
        profile("oss::render_frame", 2, ms_since(start));
        start = __rdtsc();
        if (os_section_c* section = os->current_section()) section->end_frame();
        profile("oss::end_frame", 1, ms_since(start));
        profile("ozm::render_frame", 2, ms_since(render_start));
        // The HUD, present and transition are timed only after these marks, so the profile shows
        // their values from the previous frame.
        profile("ozm::render_hud", 1, last_hud);
        profile("wnd::end_frame", 1, last_present);
        profile("oss::transition", 1, last_transition);

        start = __rdtsc();
        render_hud();
        last_hud = ms_since(start);
        start = __rdtsc();
        hal_wnd->present();
        last_present = ms_since(start);
        start = __rdtsc();
        if (os_section_c* section = os->current_section()) section->transition();
        last_transition = ms_since(start);
        ++clock.frame_cnt;
    }
    // previous moves to current even after a frozen frame, so the frozen interval is not handed to
    // prc_time once the engine resumes.
    if (!quit) previous = current;
}

void ozm_engine_c::prc_time(uint64_t previous, uint64_t current) {
    // A positive wait in milliseconds sleeps the thread; zero or a negative wait goes straight on.
    const int32_t wait = clock.tick(previous, current, get_tick_count64());
    if (wait > 0) Sleep(DWORD(wait));
}

void ozm_engine_c::prc_controllers() {
    if ((params.controllers & INPUT_DEVICE_KEYBOARD) && input->read_keyboard(keys)) {
        // Shift counts as held when either of two key slots is set, and alt likewise, for
        // scancode_to_char.
        const bool shift = keys.keys[42] || keys.keys[54];
        const bool alt = keys.keys[56] || keys.keys[184];
        // Unless the HUD flag turns it off, the console toggles while the key reads as down and
        // the console is not fading.
        if (!(params.hud_flags & ENGINE_HUD_NO_CONSOLE_KEY) && keys.keys[console_key] && !console->fading)
            set_console_open(!console->open);
        for (int32_t i = 0; i < keys.count; ++i) {
            const int32_t code = keys.events[i];
            if (code >= 256) continue;  // a release
            // Codes that map to no character are dropped before they reach either the console or
            // the section.
            const int32_t ch = scancode_to_char(code, shift, alt);
            if (ch == 0) continue;
            // Characters go to the console while it is open; otherwise the section gets the raw
            // code as a press.
            if (console->open) console->on_char(ch);
            else if (os_section_c* section = os->current_section()) section->process_key(code, true);
        }
        // The section sees no keyboard state while the console is open.
        if (!console->open)
            if (os_section_c* section = os->current_section()) section->process_keyboard();
    }
    if ((params.controllers & INPUT_DEVICE_MOUSE) && input->read_mouse(mouse))
        if (os_section_c* section = os->current_section()) section->process_mouse();
    if (params.controllers & INPUT_DEVICE_JOYSTICKS) {
        // Each joystick index up to input->count is read, and process_joystick is called only for
        // the reads that succeed.
        for (int32_t i = 0; i < input->count; ++i)
            if (input->read_joystick(i, joysticks))
                if (os_section_c* section = os->current_section()) section->process_joystick(i);
    }
}

