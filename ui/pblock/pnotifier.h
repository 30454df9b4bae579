#pragma once
// Listener of a parameter value: told of changes made through the value's
// controls and of explicit notify_changed calls, never of programmatic
// writes.

#include <cstdint>

class pblock_c;

class pnotifier_c {
public:
    virtual ~pnotifier_c() = default;
    virtual void notify(pblock_c* block, int32_t id) = 0;
};
