#pragma once
// Fraction of a glossy lobe's energy lost below the surface, indexed
// [roughness class 0..100][cosine class 0..100] (class = floor of roughness,
// and of 100 x the cosine of the arriving direction), in fixed point where
// 32768 stands for 1. Generated from render/material/data/glossy_energy_rule.h.

#include <cstdint>

constexpr int glossy_energy_classes = 101;
constexpr int32_t glossy_energy_one = 32768;

extern const int32_t glossy_energy_table[glossy_energy_classes][glossy_energy_classes];
