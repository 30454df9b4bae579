#include "rt/world/shader.h"

void ozm_shader_c::set_material(const material_c& source) {
    // copy_from expects a material without layers, so a fresh one.
    auto copy = std::make_unique<material_c>();
    copy->copy_from(source);
    material = std::move(copy);
}

bool ozm_shader_c::save(std::FILE* file) const {
    return material && material->write_group(file, "shaderDef") != 0;
}
