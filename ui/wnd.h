#pragma once
// Base of every window of the toolkit. One object stands behind each window
// handle, bound through the window's user data; one window procedure and one
// dialog procedure turn each message into a call of a virtual handler.
// Before the window's own handler, a message may be offered to an attached
// mouse tool (mouse and cursor messages go to an active tool instead of the
// window; key, paint and timer messages go to the window, then the tool), to
// the parameter blocks bound to the window (WM_COMMAND, WM_NOTIFY and
// scrolling reach them first) and to an attached layout (arranged on
// WM_SIZE before wm_size). A window and its handlers belong to the thread
// that created it.

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>

#include "foundation/list.h"
#include "foundation/str.h"
#include "foundation/thread.h"
#include "ui/window_enums.h"

class img_c;
class pblock_c;
class win32_layout_c;
class win32_tool_c;
class win32_drop_target_c;

class win32_wnd_c {
public:
    win32_wnd_c();
    win32_wnd_c(const win32_wnd_c&) = delete;
    win32_wnd_c& operator=(const win32_wnd_c&) = delete;
    // Empties the listener list, then tears down as destroy_window does,
    // except that stop_thread is already the base's: a class whose window
    // runs a thread stops it before it is destroyed.
    virtual ~win32_wnd_c();

    // A window of the parent's client size (the primary screen's without a
    // parent) at (0, 0). False when none was made; the object can try again.
    virtual bool create(HINSTANCE instance, HWND parent, const char* text, int32_t style);
    // A modeless dialog from an in-memory template; width and height in
    // dialog units.
    virtual bool create_dialog(HINSTANCE instance, HWND parent, const char* title, int32_t width, int32_t height,
                               int32_t style);
    // Runs a modal dialog; returns the value it was ended with.
    virtual int32_t modal(HINSTANCE instance, HWND parent, const char* title, int32_t width, int32_t height,
                          int32_t style);

    // Handlers. Positions are client coordinates in pixels unless noted;
    // the base does nothing unless noted.
    virtual int32_t wm_initdialog();  // base 0; non-zero lets the dialog manager set the focus
    virtual int32_t wm_create();      // base 0; -1 aborts the creation
    virtual void wm_close();          // base leaves the window open
    virtual void wm_destroy();
    virtual void wm_paint(HDC dc);
    virtual void wm_command(int32_t code, int32_t id);
    virtual void wm_notify(int32_t id, NMHDR* header);
    virtual void wm_hscroll(HWND control, int32_t request);  // request: the message's wParam
    virtual void wm_vscroll(HWND control, int32_t request);
    // Position on the screen; a child window passes it to its parent.
    virtual void wm_mousewheel(int32_t keys, POINT position, int32_t delta);
    virtual void wm_lbuttondown(int32_t keys, POINT position);
    virtual void wm_lbuttonup(int32_t keys, POINT position);
    virtual void wm_lbuttondblclk(int32_t keys, POINT position);  // base: wm_lbuttondown
    virtual void wm_rbuttondown(int32_t keys, POINT position);
    virtual void wm_rbuttonup(int32_t keys, POINT position);
    virtual void wm_rbuttondblclk(int32_t keys, POINT position);  // base: wm_rbuttondown
    virtual void wm_mbuttondown(int32_t keys, POINT position);
    virtual void wm_mbuttonup(int32_t keys, POINT position);
    virtual void wm_mbuttondblclk(int32_t keys, POINT position);  // base: wm_mbuttondown
    virtual void wm_mousemove(int32_t keys, POINT position);
    virtual void wm_mouseenter();
    virtual void wm_mouseleave();
    virtual void wm_mousehover();
    virtual void wm_size(int32_t type, int32_t width, int32_t height);  // base repaints
    virtual void wm_timer(uintptr_t id);
    virtual void wm_activate(WPARAM state, LPARAM lparam);
    virtual void wm_activateapp(bool active);
    virtual void wm_enable(bool enabled);
    virtual void wm_settext(const char* text);
    virtual void wm_setfocus(HWND lost);
    virtual void wm_killfocus(HWND gets);
    virtual bool wm_setcursor(int32_t hit_test, int32_t mouse_message);  // true: cursor set
    virtual void wm_char(LPARAM lparam, int32_t code);
    virtual void wm_keydown(LPARAM lparam, int32_t key);
    virtual void wm_keyup(LPARAM lparam, int32_t key);
    virtual void wm_dropfiles(HDROP drop);
    // Every message without a handler of its own; non-zero means handled.
    virtual LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
    // WM_CTLCOLOR*: the brush to paint with, or null for the default.
    virtual HBRUSH wm_ctlcolor(HDC dc, UINT message);
    virtual bool wm_erasebkgnd(HDC dc);  // true: erased
    // A toolkit drag dropped on the window (after activate_dnd); only drags
    // begun by this process arrive. data lives only during the call.
    virtual void on_drop(HWND source, int32_t kind, void* data, int32_t size, POINT position);
    // Runs on the window's worker thread; must not call the handlers.
    virtual void thread_body();
    // Starts the worker thread running thread_body and keeps its handle in
    // thread; false, with no thread, when one is recorded already or the
    // system cannot start it.
    bool start_thread();
    // Stops the worker thread; called from the window's thread at teardown.
    virtual void stop_thread();

    // Registers the class "win32_wnd_c" on first use and creates the window
    // with this object bound; null when it cannot.
    HWND create_window(HINSTANCE instance, HWND parent, const char* text, int32_t width, int32_t height,
                       int32_t style);
    // Tears the window down; the object stays usable and keeps its
    // listeners, tool and owner.
    void destroy_window();

    // Owned from now on; the previous layout is deleted. A layout is
    // arranged to the client size at once; null only removes the old one.
    void attach(win32_layout_c* new_layout);
    // The new tool (null for none) takes the window's events while it is
    // enabled and checked. The window takes the keyboard focus.
    void set_tool(win32_tool_c* new_tool);
    // Binds the block to this window and lists it; null empties the list
    // without unbinding the blocks.
    void attach_pblock(pblock_c* block);
    void set_icon(HICON icon);  // both sizes; null does nothing

    // Drag and drop between the toolkit's windows of this process; OLE
    // must be initialised on the thread. true registers the window as a
    // drop target (once), false revokes it.
    void activate_dnd(bool on);
    // Drags the item's bytes from this window; 1 when dropped as a copy,
    // 2 as a move, 0 when cancelled, refused or failed.
    int32_t begin_drag(int32_t kind, const void* item, int32_t size);

    // Common dialogs owned by this window; on OK out becomes the result.
    bool save_file_dialog(str_c& out, const char* filter, const char* extension, const char* folder);
    bool open_file_dialog(str_c& out, const char* filter, const char* extension, const char* folder);
    bool folder_dialog(str_c& out);

    // An RGB8 image (in drawing order) with its top-left corner at (x, y),
    // stretched to width x height; other formats are not drawn.
    static void blit_image_scaled(HDC dc, const img_c& image, int32_t width, int32_t height, int32_t x, int32_t y);

    HWND hwnd = nullptr;
    list_c listeners;  // pblock_c*, not owned
    thread_handle_t thread = nullptr;  // worker thread acting for the window, or null
    win32_layout_c* layout = nullptr;  // owned
    win32_tool_c* tool = nullptr;      // not owned
    win32_wnd_c* owner = nullptr;      // receives wm_command and wm_notify when set; not owned
    uint8_t mouse_inside = 0;          // the cursor is in the client area
    win32_drop_target_c* drop_target = nullptr;  // owned; set while the window takes drops

    // Sets the mouse-inside state; entering starts hover and leave tracking
    // and calls wm_mouseenter.
    void set_mouse_inside(bool inside);
    // The attached tool when it takes events now, else null.
    win32_tool_c* active_tool() const;
};

// The procedures shared by every window and dialog of the toolkit.
LRESULT CALLBACK win32_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK win32_dlg_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The object bound to a window of the toolkit, or null.
win32_wnd_c* win32_wnd_from_handle(HWND window);
