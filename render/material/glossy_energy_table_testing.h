#pragma once
// Test support: the glossy energy table's rule for one entry, as its
// generator computes it. Its adaptive integrals take seconds over the whole
// table unoptimised: glossy_energy_table_testing.cpp compiles optimised.

#include <cstdint>

int32_t generated_glossy_energy(int roughness_class, int cosine_class);
