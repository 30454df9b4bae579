#pragma once
// Commands and layouts. A command is an icon, a caption and a tooltip with
// three callbacks of the client; toolbars show it as a button. A layout
// arranges the child windows of one window in a row or a column; it is
// built once with create, filled, and attached to its window, which owns
// it from then on. Attaching also deletes the builder that create
// returned: the pointer is not used again. A builder that is not to be
// attached is freed with destroy.

#include <windows.h>

#include <cstdint>

#include "ozmsdk_wrapper.h"

class OZMSDK_API ozmsdk_cmd_ui_c : public ozmsdk_wrapper_c {
public:
    // A toolkit icon: 0 to 158 a 16 x 16 cell of the small strip, from 159
    // the 32 x 32 cell (value - 159) of the large strip, counted row by row.
    enum ICON_ID : int32_t {};

    ozmsdk_cmd_ui_c();
    ozmsdk_cmd_ui_c(const ozmsdk_cmd_ui_c&) = delete;
    ozmsdk_cmd_ui_c& operator=(const ozmsdk_cmd_ui_c&) = delete;
    ~ozmsdk_cmd_ui_c() override;

    // Called on the GUI thread: the first two each time a button showing
    // the command paints, execute when such a button is clicked while
    // is_enabled says true.
    virtual bool is_enabled() = 0;
    virtual bool is_checked() = 0;
    virtual void execute() = 0;

    // The icon is replaced (an icon number outside its strip leaves the
    // command without one); the caption is copied when given; the tooltip
    // is a copy of the tooltip, or of the caption when it is null.
    void create(ICON_ID icon, const char* caption, const char* tooltip);
    // Data of the client's own, never read by the library.
    void set_data(void* data);
    void* get_data();
};

class OZMSDK_API ozmsdk_layout_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_layout_c(const ozmsdk_layout_c&) = delete;
    ozmsdk_layout_c& operator=(const ozmsdk_layout_c&) = delete;

    // A window (already created) and its size along the list: >= 0 fixed
    // in pixels, < 0 sharing the room left with the other flexible items.
    virtual void add(HWND window, int size) = 0;
    // An empty gap of a fixed size.
    virtual void add_separator(int size) = 0;
    // Frees a builder that was never attached, with its layout; the windows
    // added stay as they are. Null is ignored.
    static void destroy(ozmsdk_layout_c* layout);

protected:
    ozmsdk_layout_c();
    // Deletes the layout unless a window has taken it.
    ~ozmsdk_layout_c() override;

private:
    // The library's side of attach: hands the layout over to a window and
    // deletes the builder.
    friend void* sdk_take_layout(ozmsdk_layout_c* layout);
};

// A row, left to right; every item spans the full height.
class OZMSDK_API ozmsdk_layout_hlist_c : public ozmsdk_layout_c {
public:
    static ozmsdk_layout_hlist_c* create();
    void add(HWND window, int width) override;
    void add_separator(int width) override;

protected:
    ozmsdk_layout_hlist_c();
    ~ozmsdk_layout_hlist_c() override;
};

// A column, top to bottom; every item spans the full width.
class OZMSDK_API ozmsdk_layout_vlist_c : public ozmsdk_layout_c {
public:
    static ozmsdk_layout_vlist_c* create();
    void add(HWND window, int height) override;
    void add_separator(int height) override;

protected:
    ozmsdk_layout_vlist_c();
    ~ozmsdk_layout_vlist_c() override;
};
