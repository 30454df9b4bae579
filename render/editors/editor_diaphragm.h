#pragma once
// The diaphragm row's panel: f-number, iris shape and iris angle, with a
// picture of the iris that follows every change.

#include "render/editors/editor_panel.h"
#include "foundation/image/img.h"
#include "render/scene/diaphragm.h"
#include "ui/bitmap_view.h"
#include "ui/combobox.h"
#include "ui/editbox.h"
#include "ui/slider.h"
#include "ui/spinner.h"
#include "ui/static.h"

constexpr int32_t EDITOR_IRIS_WIDTH = 40, EDITOR_IRIS_HEIGHT = 37;

class editor_diaphragm_c : public editor_listening_c {
public:
    editor_diaphragm_c(pblock_c* holder, pvalue_c* edited);

    void create(void* instance, pwindow_t parent) override;
    // The rows and their controls; the iris picture stays as it is.
    void enable(bool on) override;
    int32_t least_width() const override;
    // Another diaphragm: its rows and its iris.
    bool show_value(pblock_c* holder, pvalue_c* edited) override;
    void notify(pblock_c* block, int32_t id) override;

    lvx_diaphragm_c* diaphragm() const;
    void draw();

    img_c iris;
    win32_slider_c angle_slider;
    win32_spinner_c fnumber_spin;
    win32_combobox_c iris_combo;
    win32_bitmap_c iris_view;
    win32_pedit_c fnumber_row, iris_row, angle_row;
    editor_plain_c upper, left;
    win32_static_c fnumber_label, iris_label, angle_label;
    win32_editbox_c angle_edit, fnumber_edit;
};
