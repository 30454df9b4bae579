#pragma once
// An editor panel's hold on the listener pointer of the custom value it
// shows. Values keep a bare pointer to their listener and would otherwise
// go on notifying a panel that has been deleted; a panel keeps one of
// these as a member, so the pointer is cleared when the panel goes. The
// value must outlive the panel, as block panels guarantee by deleting
// their editors before the rows they show.

#include "ui/pblock/pnotifier.h"

class listener_binding_c {
public:
    listener_binding_c() = default;
    listener_binding_c(const listener_binding_c&) = delete;
    listener_binding_c& operator=(const listener_binding_c&) = delete;
    ~listener_binding_c() { release(); }

    // Makes panel the listener held in slot, releasing an earlier binding.
    void bind(pnotifier_c*& slot, pnotifier_c* panel);
    // Clears the slot, unless something else has become its listener since.
    void release();

private:
    pnotifier_c** slot_ = nullptr;
    pnotifier_c* panel_ = nullptr;
};
