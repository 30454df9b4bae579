/*
 * Gives the tests glossy_energy_rule through one plain function.
 */
#include "render/material/glossy_energy_table_testing.h"

#include "render/material/data/glossy_energy_rule.h"

int32_t generated_glossy_energy(int roughness_class, int cosine_class) {
    return glossy_energy_rule(roughness_class, cosine_class);
}
