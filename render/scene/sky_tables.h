#pragma once
// Tabulated spectra of the physical sky: the CIE daylight basis, the sun's
// light above the atmosphere and the atmosphere's absorption coefficients,
// each as rows of (wavelength in nm, value) in rising wavelength.

#include <cstdint>

struct sky_sample_t {
    int32_t nm;
    double value;
};

struct sky_daylight_row_t {
    int32_t nm;
    double s0, s1, s2;
};

constexpr int32_t sky_daylight_rows = 54;  // 300 to 830 nm
constexpr int32_t sky_solar_rows = 38;     // 380 to 750 nm
constexpr int32_t sky_ozone_rows = 64;
constexpr int32_t sky_gas_rows = 4;
constexpr int32_t sky_water_rows = 13;

extern const sky_daylight_row_t sky_daylight_table[sky_daylight_rows];
extern const sky_sample_t sky_solar_table[sky_solar_rows];
extern const sky_sample_t sky_ozone_table[sky_ozone_rows];
extern const sky_sample_t sky_gas_table[sky_gas_rows];
extern const sky_sample_t sky_water_table[sky_water_rows];

// The index of the row whose wavelength lies nearest to nm; on a tie the
// earlier row. Rows must rise in wavelength.
template <class ROW>
int32_t sky_nearest_row(const ROW* rows, int32_t count, int32_t nm) {
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i) {
        const int32_t d = rows[i].nm > nm ? rows[i].nm - nm : nm - rows[i].nm;
        const int32_t b = rows[best].nm > nm ? rows[best].nm - nm : nm - rows[best].nm;
        if (d < b) best = i;
    }
    return best;
}
