#pragma once
// The resolution row's panel: width and height, a lock that keeps their
// ratio while either is edited, and six preset sizes. The panel works
// within 128 x 128 to 800 x 600.

#include <cstdint>

#include "render/editors/editor_panel.h"
#include "render/scene/resolution.h"
#include "ui/button.h"
#include "ui/editbox.h"
#include "ui/spinner.h"
#include "ui/static.h"

constexpr int32_t EDITOR_RESOLUTION_PRESETS = 6;
constexpr int32_t EDITOR_RESOLUTION_FIRST_PRESET_ID = 8;
constexpr int32_t EDITOR_RESOLUTION_MIN = 128, EDITOR_RESOLUTION_MAX_W = 800, EDITOR_RESOLUTION_MAX_H = 600;

struct resolution_size_t {
    int32_t width, height;
    bool operator==(const resolution_size_t&) const = default;
};

// The size the lock makes of an edit of one side (the width when
// width_edited) at the locked ratio width / height. The edited side is
// kept within the panel's limits and the other follows, rounded; where
// the other would leave its limits it is clamped there and the ratio
// gives way.
resolution_size_t resolution_locked(resolution_size_t edited, double ratio, bool width_edited);

class editor_resolution_c : public editor_listening_c {
public:
    using editor_listening_c::editor_listening_c;

    void create(void* instance, pwindow_t parent) override;
    void enable(bool on) override;
    int32_t least_width() const override;
    void notify(pblock_c* block, int32_t id) override;
    // Ids 8 to 13: the presets.
    void wm_command(int32_t code, int32_t id) override;

    lvx_resolution_c* resolution() const;
    bool locked() const;

    win32_editbox_c width_edit, height_edit;
    win32_static_c width_label, height_label;
    win32_spinner_c width_spin, height_spin;
    win32_pedit_c size_row, lock_row, preset_grid;
    static constexpr resolution_size_t preset_sizes[EDITOR_RESOLUTION_PRESETS] = {
        {320, 240}, {480, 360}, {640, 480}, {800, 600}, {1024, 768}, {720, 480}};
    win32_button_c presets[EDITOR_RESOLUTION_PRESETS];
    win32_button_c lock;
    double ratio = 4.0 / 3.0;  // width / height kept while locked

private:
    void keep_ratio();  // from the current size
    void write(int32_t width, int32_t height);
};
