#pragma once
// The engine that every ignition of an ozmsdk_engine_c makes: its init and
// dispose hooks call the handle's, and it keeps the client sections added
// through the handle, which it deletes before the engine part deletes the
// engine's side of them.

#include <vector>

#include "rt/engine/ozm_engine.h"

class ozmsdk_engine_c;
class ozmsdk_os_section_c;

class wrapped_engine_c : public ozm_engine_c {
public:
    explicit wrapped_engine_c(ozmsdk_engine_c* owner) : owner(owner) {}
    ~wrapped_engine_c() override;

    // A hook that throws fails like one that returns false.
    bool init() override;
    bool dispose() override;

    ozmsdk_engine_c* owner;
    std::vector<ozmsdk_os_section_c*> sections;  // owned, in order of adding
    bool igniting = false;                       // its start-up or loop is running
};
