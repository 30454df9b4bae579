#pragma once
// The refractive-index row's panel: the index and the custom Fresnel curve
// (on/off, cut-off angle, bending) in two rows around a grey strip of the
// curve's weight across the angles of incidence, and beside them a small
// plot of the dielectric's reflectance across the cosine of incidence.
// Both pictures follow every change of the value.

#include "render/editors/editor_panel.h"
#include "foundation/image/img.h"
#include "render/scene/nd.h"
#include "ui/bitmap_view.h"
#include "ui/button.h"
#include "ui/editbox.h"
#include "ui/spinner.h"

constexpr int32_t EDITOR_ND_PLOT_WIDTH = 44, EDITOR_ND_PLOT_HEIGHT = 46;
constexpr int32_t EDITOR_ND_STRIP_WIDTH = 188, EDITOR_ND_STRIP_HEIGHT = 11;

class editor_nd_c : public editor_listening_c {
public:
    editor_nd_c(pblock_c* holder, pvalue_c* edited);

    void create(void* instance, pwindow_t parent) override;
    // The rows and their fields; the toggle keeps its own state.
    void enable(bool on) override;
    int32_t least_width() const override;
    void notify(pblock_c* block, int32_t id) override;

    lvx_nd_c* nd() const;

    win32_button_c custom;
    img_c plot;
    img_c strip;
    win32_bitmap_c plot_view;
    win32_bitmap_c strip_view;
    win32_editbox_c index_edit, cutoff_edit, bending_edit;
    win32_spinner_c index_spin, cutoff_spin, bending_spin;
    win32_pedit_c rows, index_row, fresnel_row;

private:
    void redraw();
};
