#pragma once
// The CIE 1931 2-degree standard observer at 1 nm over the range the renderer
// carries, generated at build time from material/data/cie1931_2deg_1nm.csv.

constexpr int cie1931_first_nm = 380;
constexpr int cie1931_last_nm = 720;
constexpr int cie1931_rows = cie1931_last_nm - cie1931_first_nm + 1;

// Row 0 is 380 nm: x-bar, y-bar, z-bar.
extern const double cie1931_cmf[cie1931_rows][3];
