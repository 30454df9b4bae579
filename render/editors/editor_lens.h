#pragma once
// The lens row's panel: the focal length, the fields of view it gives on
// 36 mm film (horizontal, and vertical and diagonal for a 4:3 picture) and
// nine preset focal lengths.

#include <cstdint>

#include "render/editors/editor_panel.h"
#include "render/scene/lens.h"
#include "ui/button.h"
#include "ui/editbox.h"
#include "ui/spinner.h"
#include "ui/static.h"

constexpr int32_t EDITOR_LENS_PRESETS = 9;
constexpr int32_t EDITOR_LENS_FIRST_PRESET_ID = 8;

// The three fields of view of a focal length in millimetres, as the panel
// shows them ("%.1f deg ").
struct lens_fov_t {
    float horizontal, vertical, diagonal;  // degrees
};
lens_fov_t lens_fields_of_view(float focal_length);

class editor_lens_c : public editor_listening_c {
public:
    using editor_listening_c::editor_listening_c;

    void create(void* instance, pwindow_t parent) override;
    void enable(bool on) override;
    int32_t least_width() const override;
    // Another lens: its focal length and fields of view.
    bool show_value(pblock_c* holder, pvalue_c* edited) override;
    void notify(pblock_c* block, int32_t id) override;
    // Ids 8 to 16: the presets.
    void wm_command(int32_t code, int32_t id) override;

    lvx_lens_c* lens() const;
    void update_fov_labels();

    win32_spinner_c focal_spin;
    win32_editbox_c focal_edit;
    win32_pedit_c focal_row, fov_table, preset_grid;
    win32_static_c focal_label, mm_label;
    win32_button_c presets[EDITOR_LENS_PRESETS];
    win32_static_c fov_names[3], fov_values[3];
    static constexpr float preset_lengths[EDITOR_LENS_PRESETS] = {18, 20, 24, 28, 35, 50, 85, 135, 200};
};
