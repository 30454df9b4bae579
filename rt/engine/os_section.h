#pragma once
// Sections: the states of a real-time application (a menu, a level, an
// editor view), each with callbacks for its loading, the stages of a frame
// and the kinds of input. The section manager keeps every section added
// and one current index; activation unloads the old section and loads the
// new one. Used on the engine's thread only.

#include <cstdint>
#include <string>
#include <vector>

class os_c;
class ozm_engine_c;

class os_section_c {
public:
    os_section_c() = default;
    os_section_c(const os_section_c&) = delete;
    os_section_c& operator=(const os_section_c&) = delete;
    virtual ~os_section_c() = default;

    virtual void load() {}
    virtual void unload() {}
    virtual void begin_frame() {}
    virtual void render_frame() {}
    virtual void render_hud() {}
    virtual void end_frame() {}
    // A pressed key that has a character, while the console is closed.
    virtual void process_key(int32_t /*code*/, bool /*pressed*/) {}
    virtual void process_keyboard() {}
    virtual void process_mouse() {}
    virtual void process_joystick(int32_t /*index*/) {}
    virtual void transition() {}  // after present

    ozm_engine_c* engine = nullptr;  // set when added
    std::string name;                // a copy made when added
    os_c* os = nullptr;
};

class os_c {
public:
    os_c() = default;
    os_c(const os_c&) = delete;
    os_c& operator=(const os_c&) = delete;
    ~os_c();  // deletes every section

    // Takes the section under a copy of the name; its index, or -1, taking
    // nothing, for a null section or one already added.
    int32_t add_section(const char* section_name, ozm_engine_c* engine, os_section_c* section);
    // Unloads the current section and loads section i, unless i is already
    // current; an index outside the list (-1 among them) leaves none current.
    void activate(int32_t i);
    // Activates the first section whose name matches, case ignored; none
    // when no name matches.
    void set_section(const char* section_name);
    // The current section, or null.
    os_section_c* current_section() const;

    std::vector<os_section_c*> sections;  // owned, in order of addition
    int32_t current = -1;
};
