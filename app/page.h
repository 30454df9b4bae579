#pragma once
// The program's pages (the side pages and those of the page tab), the page
// tab itself and the base of the mouse tools of the frame-buffer view.
// Windows only, GUI thread.

#include <cstdint>

#include "ui/scrollbar.h"
#include "ui/tab.h"
#include "ui/tool.h"
#include "ui/toolbar.h"
#include "ui/wnd.h"

class lx_blending_page_c;
class lx_c;
class lx_context_page_c;
class lx_viewport_host_c;
class win32_layout_c;

class lx_page_c : public win32_wnd_c {
public:
    // Wide buttons: 80 x 36, else 36 x 36.
    lx_page_c(lx_c* app, bool wide_buttons);
    ~lx_page_c() override;

    // The tab caption.
    virtual const char* name() const = 0;
    // Fills the page toolbar.
    virtual void build_toolbar() = 0;
    // Adds the page's content below the toolbar.
    virtual void layout(win32_layout_c& vertical) = 0;
    // After a scene load.
    virtual void reload() {}
    virtual void enable(bool enabled) {}
    // enable as the program asks for it (the scene may be edited only while
    // no render or background work runs): at once on a page that shows, on
    // a page out of sight when it is shown next. Each switch walks hundreds
    // of controls, which under a render's load kept the window 0.1-0.3 s at
    // every start, stop and background job for pages nobody sees.
    void allow_edits(bool on);
    virtual void notify(int32_t code, int32_t a, int32_t b) {}
    // Before the page is deleted and before the program quits (pages of
    // the page tab).
    virtual void stop() {}
    // When the program closes, after stop: true while the page still has
    // work ending that the close waits for, the program's windows working
    // meanwhile; the page then calls lx_c::resume_close once it has ended
    // or the page has given up waiting.
    virtual bool hold_close() { return false; }
    // The session ends (log-off, shut-down): the page's threads end now,
    // waited for within the page's limits, and nothing else changes (a
    // modal editor may still be open over it). The base has no threads.
    virtual void end_session() {}

    // Once the page's window exists: the toolbar on top (40 px), the
    // page's layout below, then the toolbar's buttons.
    void create_layout();

    // Scrolling pages (the side pages) shorter than their content show a
    // vertical bar; the bar, the wheel anywhere over the page and the
    // scroll keys while the page has the focus move the content.
    //
    // The content's height: the fixed items of the layout, and
    // min_stretch for each stretching one.
    int32_t content_height() const;
    // Places the content for the page's size and scroll offset; after an
    // item changed its height too.
    void arrange();
    // Places the content that many pixels up, leaving the bar as it is.
    void place_content(int32_t offset);
    // Moves the content so that this many pixels of it lie above the page,
    // kept within what the content needs.
    void scroll_to(int32_t offset);
    int32_t scroll_offset() const { return scroll_bar.position; }
    // A fixed item of the layout takes that height (a panel built for the
    // selected item); the content is placed again.
    void set_item_height(HWND window, int32_t height);

    void wm_size(int32_t type, int32_t width, int32_t height) override;
    void wm_vscroll(HWND control, int32_t request) override;
    void wm_mousewheel(int32_t keys, POINT position, int32_t delta) override;
    void wm_keydown(LPARAM lparam, int32_t key) override;
    // A click beside the controls gives the page the keys.
    void wm_lbuttondown(int32_t keys, POINT position) override;
    // A page being shown takes the edits' state asked for meanwhile.
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

    static constexpr int32_t min_stretch = 120;
    static constexpr int32_t wheel_step = 48;  // pixels per notch
    static constexpr int32_t key_step = 24;    // pixels per arrow key

    lx_c* application;
    bool wide_buttons;
    bool scrolls = false;
    win32_toolbar_c page_toolbar;
    win32_scrollbar_c scroll_bar;

private:
    void apply_edits();
    bool edits_wanted = true, edits_applied = true;  // pages are made enabled
};

// The page tab: Context, Blending and Viewport pages, owned as its items.
class lx_tab_c : public win32_tab_c {
public:
    explicit lx_tab_c(lx_c* app);

    // Builds the Context page, creates and lays it out, adds it with id 0.
    void add_context_page();
    // The same for the Blending page, with id 1 (the full program).
    void add_blending_page();
    // The same for the Viewport page, with id 2, when a maker is installed
    // (the full program).
    void add_viewport_page();

    // Every page of the tab, for the stop loop; null where not built.
    static constexpr int32_t page_slots = 6;
    lx_page_c* pages[page_slots] = {};

    lx_c* application;
    lx_context_page_c* context_page = nullptr;
    lx_blending_page_c* blending_page = nullptr;
    lx_viewport_host_c* viewport_page = nullptr;
};

// Page kinds of the mouse tools.
enum LX_TOOL_KIND : int32_t {
    LX_TOOL_CONTEXT = 0,   // the frame-buffer view of the Context page
    LX_TOOL_VIEWPORT = 1,  // the 3D viewport
};

class lx_tool_c : public win32_tool_c {
public:
    lx_tool_c(lx_c* app, int32_t page_kind);

    // Context tools: always; viewport tools while the 3D window exists.
    bool is_enabled() override;
    // The tool is the current tool of its window (viewport tools: of the
    // 3D window).
    bool is_checked() override;
    // Makes the tool the current tool of its page's window.
    void execute() override;

    lx_c* application;
    int32_t page_kind;
};
