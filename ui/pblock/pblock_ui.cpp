/*
 * Holds the process-wide toolkit pointer, starting at a no-op implementation; pblock_ui_install
 * swaps it and falls back to that on null.
 */
#include "ui/pblock/pblock_ui.h"

namespace {

class pblock_ui_none_c : public pblock_ui_c {
public:
    void update_controls(pvalue_c*, pwindow_t) override {}
    peditor_c* create_editor(const pcustom_c*, pblock_c*, pvalue_c*) override { return nullptr; }
};

pblock_ui_none_c none;
pblock_ui_c* installed = &none;

}  // namespace

pblock_ui_c& pblock_ui() { return *installed; }

void pblock_ui_install(pblock_ui_c* ui) { installed = ui ? ui : &none; }
