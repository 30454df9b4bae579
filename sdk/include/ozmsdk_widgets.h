#pragma once
// The toolkit's windows for a client's application window, dialogs and
// plug-in panels. Each widget owns one toolkit window object, made by its
// constructor; create makes the window (hidden, a child sized to the
// parent's client area unless stated) with the library's instance, and
// the destructor deletes both. A widget must be destroyed before its parent
// window. Widgets and their callbacks belong to the thread that created the
// windows.

#include <windows.h>

#include <cstdint>

#include "ozmsdk_cmd_ui.h"
#include "ozmsdk_wrapper.h"
#include "ui/window_enums.h"

class ozmsdk_app_wnd_c;
class ozmsdk_img_c;
class ozmsdk_pblock_c;

// The common base; valid once a subclass's create has made the window.
class OZMSDK_API ozmsdk_win32_wnd_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_win32_wnd_c(const ozmsdk_win32_wnd_c&) = delete;
    ozmsdk_win32_wnd_c& operator=(const ozmsdk_win32_wnd_c&) = delete;
    ~ozmsdk_win32_wnd_c() override;

    HWND hwnd();
    RECT window_rect();  // screen coordinates
    RECT client_rect();
    POINT client_size();  // width, height
    // Moves, resizes and repaints.
    void move(int x, int y, int width, int height);
    void show(bool visible);
    // The whole client area repaints, background included.
    void invalidate();
    void set_window_text(const char* text);
    // The window arranges its children by the layout from now on and owns
    // it; the builder is deleted.
    void attach(ozmsdk_layout_c* layout);
    // Drops of the toolkit's drags reach the window from now on (OLE must
    // be initialised on the thread).
    void activate_dnd();

protected:
    // Holds no window object.
    ozmsdk_win32_wnd_c();
};

// A plain window whose messages reach the virtual handlers below.
class OZMSDK_API ozmsdk_win32_panel_c : public ozmsdk_win32_wnd_c {
public:
    ozmsdk_win32_panel_c();
    ~ozmsdk_win32_panel_c() override;

    virtual void wm_paint(HDC dc);
    virtual void wm_mousewheel(uint64_t keys, POINT& screen_point, int delta);
    virtual void wm_lbuttondown(uint64_t keys, POINT& point);
    virtual void wm_lbuttonup(uint64_t keys, POINT& point);
    virtual void wm_lbuttondblclk(uint64_t keys, POINT& point);  // default: wm_lbuttondown
    virtual void wm_rbuttondown(uint64_t keys, POINT& point);
    virtual void wm_rbuttonup(uint64_t keys, POINT& point);
    virtual void wm_rbuttondblclk(uint64_t keys, POINT& point);  // default: wm_rbuttondown
    virtual void wm_mbuttondown(uint64_t keys, POINT& point);
    virtual void wm_mbuttonup(uint64_t keys, POINT& point);
    virtual void wm_mbuttondblclk(uint64_t keys, POINT& point);  // default: wm_mbuttondown
    virtual void wm_mousemove(uint64_t keys, POINT& point);
    virtual void wm_mouseenter();
    virtual void wm_mouseleave();
    virtual void wm_mousehover();
    // True: the cursor is set; false lets the system's default run.
    virtual bool wm_setcursor(int hit_test, int mouse_message);
    virtual void wm_char(int64_t key_data, int character);
    virtual void wm_keydown(int64_t key_data, int key);
    virtual void wm_keyup(int64_t key_data, int key);
    // True: the background counts as erased; false lets the default erase.
    virtual bool wm_erasebkgnd(HDC dc);
    // A toolkit drag dropped here (after activate_dnd); data lives only
    // during the call.
    virtual void on_drop(HWND source, int kind, void* data, int size, POINT& point);

    // An empty caption, OZMSDK_WND_CHILD unless a style is given.
    bool create(HWND parent);
    bool create(HWND parent, OZMSDK_WND_STYLE style);
};

// A modal dialog: an inner panel for the client's windows above a row of
// Ok (id 1) and Cancel (id 2) buttons.
class OZMSDK_API ozmsdk_win32_dlg_c : public ozmsdk_win32_wnd_c {
public:
    explicit ozmsdk_win32_dlg_c(bool ok = true, bool cancel = true);
    ~ozmsdk_win32_dlg_c() override;

    // When the dialog opens: the client creates its windows inside the
    // inner panel and attaches a layout to it.
    virtual void on_initdialog(ozmsdk_win32_panel_c* inner) = 0;
    // Each command that reaches the dialog; true ends it with that id.
    virtual bool on_enddialog(OZMSDK_DLG_ID id);

    // Runs the dialog (size in dialog units) and returns the id it ended
    // with, or the system's failure value when it could not be shown.
    OZMSDK_DLG_ID modal_ex(HWND parent, const char* title, int width, int height, OZMSDK_DLG_STYLE style);
    // The Ok button when ok is true, the Cancel button when cancel is true.
    void enable(bool ok, bool cancel);
    void disable(bool ok, bool cancel);
};

// A panel of controls that edit a parameter block's values in place.
class OZMSDK_API ozmsdk_win32_automation_c : public ozmsdk_win32_wnd_c {
public:
    ozmsdk_win32_automation_c();
    ~ozmsdk_win32_automation_c() override;

    bool create(HWND parent, ozmsdk_pblock_c& block);
    // block: the library's own block, as a block handle's get_internal gives it.
    bool create(HWND parent, void* block);
    void change_pblock(ozmsdk_pblock_c& block);
    void enable(bool enabled);
    // The height the block's rows need at the panel's width.
    int inner_h();
};

// A framed view of one image on a theme background.
class OZMSDK_API ozmsdk_win32_bitmap_c : public ozmsdk_win32_wnd_c {
public:
    ozmsdk_win32_bitmap_c();
    ~ozmsdk_win32_bitmap_c() override;

    bool create(HWND parent, bool centred);
    // Copies an RGB8 image; other formats leave the view as it was.
    void set_image(ozmsdk_img_c& image);
    void set_bkg_red();
    void set_bkg_black();
    void set_bkg_white();
};

// Rows of texts in columns, with icons and check-box columns.
class OZMSDK_API ozmsdk_win32_listbox_c : public ozmsdk_win32_wnd_c {
public:
    ozmsdk_win32_listbox_c();
    ~ozmsdk_win32_listbox_c() override;

    // With the row's user data.
    virtual void on_selchanged(int64_t data);
    virtual void on_click(int64_t data);
    virtual void on_rclick(int64_t data);
    virtual void on_dblclk(int64_t data);

    bool create(HWND parent);
    void add_column(const char* title, int width);
    // A check-box column showing the icon (an index of add_icon) where ticked.
    void add_checkbox(const char* title, int width, int icon);
    // A 16 x 16 row icon from the toolkit's strips; its index, -1 when the
    // number names no icon.
    int add_icon(ozmsdk_cmd_ui_c::ICON_ID icon);
    // A row with one text per column: text for the first, then one more
    // argument (const char*) for each further column. Dropped unless the
    // list has 1 to 8 columns. icon -1 for none.
    void add(bool redraw, int icon, int64_t data, const char* text, ...);
    // A row outside the list clears the selection.
    void select(int row, bool redraw);
    int get_cur_sel();  // -1 when none
    int nr();
    int nc();
    void remove_all(bool redraw);
    bool is_checked(int row, int column);
};

// A grid of thumbnails with captions; items can be dragged to other windows.
class OZMSDK_API ozmsdk_win32_thumblist_c : public ozmsdk_win32_wnd_c {
public:
    // Each cell is the thumbnail plus the margin on every side.
    explicit ozmsdk_win32_thumblist_c(int width = 64, int height = 64, int margin = 3);
    ~ozmsdk_win32_thumblist_c() override;

    // With the item's user data.
    virtual void on_selchanged(int64_t data);
    virtual void on_click(int64_t data);
    virtual void on_rclick(int64_t data);
    virtual void on_dblclk(int64_t data);
    virtual void on_rdblclk(int64_t data);

    bool create(HWND parent);
    // A copy of the image converted to RGB8; a draggable item carries its
    // kind when dragged.
    void add(bool redraw, const char* text, ozmsdk_img_c& image, int64_t data, int kind, bool draggable);
    void remove_all(bool redraw);
    int64_t get_cur_sel();  // the selected item's user data, 0 when none
};

// A log: one column of lines, "error:" and "warning:" lines coloured.
class OZMSDK_API ozmsdk_win32_output_c : public ozmsdk_win32_wnd_c {
public:
    ozmsdk_win32_output_c();
    ~ozmsdk_win32_output_c() override;

    bool create(HWND parent);
    // The text is shown as it is.
    void append(const char* text);
    void reset();
};

class OZMSDK_API ozmsdk_win32_static_c : public ozmsdk_win32_wnd_c {
public:
    ozmsdk_win32_static_c();
    ~ozmsdk_win32_static_c() override;

    // A title: the text between etched lines.
    bool create(HWND parent, const char* text);
    // A framed plain label.
    bool create_static(HWND parent, const char* text, bool centred);
};

// A horizontal bar of command buttons.
class OZMSDK_API ozmsdk_win32_toolbar_c : public ozmsdk_win32_wnd_c {
public:
    explicit ozmsdk_win32_toolbar_c(int button_width = 80, int button_height = 36, bool logo = false);
    ~ozmsdk_win32_toolbar_c() override;

    // With an application (or null) whose update_cmd_ui reaches the
    // buttons; captions false shows icons only. False when the bar could
    // not be made.
    bool create(ozmsdk_app_wnd_c* app, HWND parent, bool captions);
    // A button for the command after the previous one; the command must
    // outlive the toolbar.
    void add(ozmsdk_cmd_ui_c* command);
    // An 8-pixel gap before the next button.
    void add_separator();
};
