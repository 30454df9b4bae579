#pragma once
// Scene geometry is stored in units of 1/0.4096 cm: 2 m span 8192 units.

constexpr double units_per_cm = 8192.0 / 20000.0;
constexpr double units_per_mm = units_per_cm / 10.0;
constexpr double units_per_metre = units_per_cm * 100.0;
