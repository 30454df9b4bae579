#pragma once
// The Render page, first of the side tab ("REN"): the render commands on
// its toolbar, the render log and, in the full program, the panels of the
// scene's output and render settings and of the kernel those choose.
// Windows only, GUI thread.

#include <cstdint>

#include "app/page.h"
#include "ui/cmd_ui.h"
#include "ui/output.h"
#include "ui/pblock/pnotifier.h"
#include "ui/pblock_panel.h"
#include "ui/static.h"

class lvx_scene_c;
class lx_doc_c;
class pblock_c;

// The page's commands. Each exists once, for the program's life; the page
// gives it its look and the application whenever it builds its toolbar.
class lx_render_cmd_c : public cmd_ui_c {
public:
    lx_c* app = nullptr;

protected:
    lx_doc_c* doc() const;
    // The document's render state; idle without a document.
    int32_t state() const;
    // Start and Resume: a loaded scene and an idle document.
    bool can_start() const;
};

// Start: asks before a shown frame buffer is overwritten, empties it and
// renders from the first frame of the sequence.
class ui_render_c : public lx_render_cmd_c {
public:
    bool is_enabled() override;
    void execute() override;
};

// Resume: renders into the frame buffer as it is, going on with the frame
// whose samples it holds and then the rest of the sequence.
class ui_render_plus_c : public lx_render_cmd_c {
public:
    bool is_enabled() override;
    void execute() override;
};

// Force: the running render autosaves at its next sample.
class ui_autosave_c : public lx_render_cmd_c {
public:
    bool is_enabled() override;
    void execute() override;
};

// Stop: the render ends as aborted, without a next animation frame.
class ui_stop_c : public lx_render_cmd_c {
public:
    bool is_enabled() override;
    void execute() override;
};

ui_render_c& lx_ui_render();
ui_render_plus_c& lx_ui_render_plus();
ui_autosave_c& lx_ui_autosave();
ui_stop_c& lx_ui_stop();

class lx_page_ren_c : public lx_page_c, public pnotifier_c {
public:
    // The UI mode and the scene are the application's.
    explicit lx_page_ren_c(lx_c* app);
    // A page shown without the application: the panels show this scene
    // (null: none).
    lx_page_ren_c(lx_c* app, int32_t ui_mode, lvx_scene_c* scene);
    ~lx_page_ren_c() override;

    const char* name() const override { return "REN"; }
    // Full program: Start, Resume | Force | Stop; otherwise Force | Stop.
    void build_toolbar() override;
    // Caption and log; in the full program the three panels below them.
    // The page becomes the scene's kernel listener.
    void layout(win32_layout_c& vertical) override;
    // The panels' controls (full program only); toolbar and log stay.
    void enable(bool enabled) override;

    using lx_page_c::notify;
    // A change of the render block's Kernel row shows the other kernel's
    // settings; everything else is ignored.
    void notify(pblock_c* block, int32_t id) override;

    win32_static_c caption;
    // The render log writes here.
    win32_output_c log_list;
    win32_automation_c output_panel;
    win32_automation_c render_panel;
    win32_automation_c kernel_panel;

private:
    bool full() const;

    int32_t ui_mode;
    lvx_scene_c* scene;
};
