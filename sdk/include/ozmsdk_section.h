#pragma once
// A section: one state of a real-time application (a menu, a level, an
// editor view). A client derives from ozmsdk_os_section_c, overrides the
// callbacks it needs (the others do nothing), allocates it with new and
// hands it to ozmsdk_engine_c::add_section, after which the engine owns it.
// The engine calls the current section on its own thread: load when it
// becomes current; each frame the input callbacks, then begin_frame,
// render_frame, end_frame, render_hud, and transition after the frame is
// presented; unload when another section becomes current or the loop ends.

#include "ozmsdk_wrapper.h"

class ozmsdk_engine_c;

class OZMSDK_API ozmsdk_os_section_c : public ozmsdk_wrapper_c {
public:
    // The name is copied (at most 255 characters).
    explicit ozmsdk_os_section_c(const char* name);
    ozmsdk_os_section_c(const ozmsdk_os_section_c&) = delete;
    ozmsdk_os_section_c& operator=(const ozmsdk_os_section_c&) = delete;
    // Deletes the section's engine side unless an engine has taken it.
    ~ozmsdk_os_section_c() override;

    virtual void load();
    virtual void unload();
    virtual void begin_frame();
    virtual void render_frame();
    virtual void render_hud();
    virtual void end_frame();
    // Never called by the engine: for a client whose window changes size.
    virtual void set_viewport(unsigned width, unsigned height);
    // A key press with a character, while the console is closed: the low
    // 8 bits of its scan code, pressed always true.
    virtual void process_key(char code, bool pressed);
    virtual void process_keyboard();
    virtual void process_mouse();
    virtual void process_joystick(int index);
    virtual void transition();

    const char* name();
    // The engine handle the section was added to; null before.
    ozmsdk_engine_c* engine();

private:
    friend class ozmsdk_engine_c;
    ozmsdk_engine_c* engine_;
};
