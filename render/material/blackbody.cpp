#include "render/material/blackbody.h"

#include <cmath>

double blackbody_spectrum(spectrum_t& out, int kelvin) {
    constexpr double c1 = 3.74183e-16;  // 2 pi h c^2, W m^2
    constexpr double c2 = 0.014388;     // h c / k, m K
    out = spectrum_t{};
    int counts[spectrum_bands] = {};
    for (int nm = spectrum_first_nm; nm <= spectrum_last_nm; ++nm) {
        const double metres = nm * 1e-9;
        const double radiance = c1 / std::pow(metres, 5) / std::expm1(c2 / (metres * kelvin));
        spectrum_accumulate(out, counts, nm, radiance);
    }
    spectrum_average(out, counts);

    double sum = 0;
    for (int band = 0; band < spectrum_bands; ++band) sum += out[band];
    // Below a few kelvin every term underflows; at or below 0 K they are
    // meaningless. Either way there is nothing to normalise.
    if (!(sum > 0) || !std::isfinite(sum)) {
        out = spectrum_t{};
        return 0;
    }
    const double scale = 1 / (sum / spectrum_bands);
    for (int band = 0; band < spectrum_bands; ++band) out[band] *= scale;
    return scale;
}
