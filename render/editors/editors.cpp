/*
 * Registers each of the renderer's custom value types with the panel binding, paired with a
 * factory for its editor panel. Once editors_install has run, a block panel showing a custom row
 * of one of these types gets its editor from that factory. The test fixture calls it after
 * installing the binding.
 */
#include "render/editors/editors.h"

#include "render/editors/editor_diaphragm.h"
#include "render/editors/editor_lens.h"
#include "render/editors/editor_map.h"
#include "render/editors/editor_nd.h"
#include "render/editors/editor_resolution.h"
#include "render/editors/editor_sky.h"
#include "render/editors/editor_spectrum.h"
#include "render/scene/custom_diaphragm.h"
#include "render/scene/custom_lens.h"
#include "render/scene/custom_map.h"
#include "render/scene/custom_nd.h"
#include "render/scene/custom_resolution.h"
#include "render/scene/custom_sky.h"
#include "render/scene/custom_spectrum.h"
#include "ui/pblock_binding.h"

namespace {

template <class E>
peditor_c* make(pblock_c* block, pvalue_c* value) {
    return new E(block, value);
}

}  // namespace

void editors_install() {
    win32_register_editor(&custom_nd, make<editor_nd_c>);
    win32_register_editor(&custom_sky, make<editor_sky_c>);
    win32_register_editor(&custom_lens, make<editor_lens_c>);
    win32_register_editor(&custom_diaphragm, make<editor_diaphragm_c>);
    win32_register_editor(&custom_resolution, make<editor_resolution_c>);
    win32_register_editor(&custom_map, make<editor_map_c>);
    win32_register_editor(&custom_spectrum, make<editor_spectrum_c>);
}
