/*
 * Turns a material's alias into its library file: material_value_text gives one block value as
 * text, and material_library_path cleans that text into a name and joins it under the folder with
 * a .lxm extension.
 */
#include "render/editors/material_library.h"

#include "foundation/path.h"
#include "render/material/material.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pvalue.h"

str_c material_value_text(const pblock_c& block, int32_t id) {
    const pvalue_c* value = block.value(id);
    if (!value) return str_c();
    switch (value->value.type()) {
    case PDATA_INT: return str_c("%d", block.get_int(id));
    case PDATA_FLOAT: return str_c("%.5f", double(block.get_float(id)));
    case PDATA_STRING: return str_c("%s", value->value.text());
    // Any value type without a case here gives empty text.
    default: return str_c();
    }
}

str_c material_library_path(const char* folder, const material_c& material, str_c* name) {
    str_c title = material_value_text(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_ALIAS);
    path_to_no_path(title.data());
    str_c path("%s\\%s.lxm", folder, title.c_str());
    path_to_active_os(path.data());
    if (name) *name = title;
    return path;
}
