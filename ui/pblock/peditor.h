#pragma once
// The editor panel of one custom value, made by its type's
// pcustom_c::create_editor before any window exists.

#include <cstdint>

#include "ui/pblock/pblock_ui.h"

class peditor_c {
public:
    peditor_c() = default;
    peditor_c(pblock_c* holder, pvalue_c* edited) : value(edited), block(holder) {}
    virtual ~peditor_c() = default;  // deletes the editor's windows too
    // instance is the module handle the windows are registered with.
    virtual void create(void* instance, pwindow_t host) = 0;
    virtual void resize(int32_t width, int32_t height) = 0;
    virtual void show() = 0;
    virtual void enable(bool on) = 0;
    // The narrowest width at which the editor's texts show whole (0: any
    // width), once its windows exist.
    virtual int32_t least_width() const { return 0; }
    // Shows another value of its type, held by the block, in the windows
    // it has (the panel it sits in shows another object of the same kind);
    // false when it cannot, and the panel makes a new editor instead.
    virtual bool show_value(pblock_c*, pvalue_c*) { return false; }

    // Reports the edited value as changed (pvalue_c::notify_changed), for
    // editors that have written it themselves; nothing without a value.
    void notify_changed();

    pvalue_c* value = nullptr;  // the edited row; not owned
    pblock_c* block = nullptr;  // the block holding it; not owned
};
