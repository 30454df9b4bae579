/*
 * Keeps an owned list of sections, in order of addition, and one current index. add_section stamps
 * each section with its name, engine and manager, and every change of section, by index or by
 * name, goes through activate, which unloads the old section before loading the new.
 */
#include "rt/engine/os_section.h"

#include <algorithm>

#include "rt/engine/engine_text.h"

os_c::~os_c() {
    for (os_section_c* section : sections) delete section;
}

int32_t os_c::add_section(const char* section_name, ozm_engine_c* engine, os_section_c* section) {
    if (!section || std::find(sections.begin(), sections.end(), section) != sections.end()) return -1;
    section->name = section_name;
    section->engine = engine;
    section->os = this;
    sections.push_back(section);
    return int32_t(sections.size()) - 1;
}

void os_c::activate(int32_t i) {
    // Any index outside the list becomes -1, so activating 7 when none is current does nothing.
    if (i < 0 || i >= int32_t(sections.size())) i = -1;
    if (i == current) return;
    if (os_section_c* old = current_section()) old->unload();
    current = i;
    if (os_section_c* now = current_section()) now->load();
}

void os_c::set_section(const char* section_name) {
    for (size_t i = 0; i < sections.size(); ++i) {
        if (same_name_nocase(sections[i]->name, section_name)) {
            activate(int32_t(i));
            return;
        }
    }
    activate(-1);
}

os_section_c* os_c::current_section() const {
    return current >= 0 && current < int32_t(sections.size()) ? sections[size_t(current)] : nullptr;
}
