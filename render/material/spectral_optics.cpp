#include "render/material/spectral_optics.h"

#include <algorithm>
#include <cmath>

int spectrum_disperse(spectrum_t& spectrum, double u, double& index, double abbe) {
    double sum = 0;
    for (int band = 0; band < spectrum_bands; ++band) sum += spectrum[band];
    const double target = u * sum;
    double a = 0, b = 0;
    int chosen = 0;
    for (; chosen < spectrum_bands; ++chosen) {
        b = a + spectrum[chosen];
        if (b > target) break;
        a = b;
    }
    spectrum = spectrum_t{};
    // Negative bands or a u outside [0, 1) could stop the walk at a band of
    // no width, which would divide by zero below.
    if (chosen == spectrum_bands || !(sum > 0) || !(b > a)) return spectrum_bands;

    const double f = std::clamp((target - a) / (b - a), 0.0, 1.0);
    const double micrometres =
        (spectrum_first_nm + (chosen + f) * (spectrum_last_nm - spectrum_first_nm) / spectrum_bands) / 1000;
    if (abbe > 0) {
        // Cauchy's A + B / lambda^2 through nd at the d line with nd - 1 over
        // V between the F and C lines.
        const double fc = 1 / (0.4861 * 0.4861) - 1 / (0.6563 * 0.6563);
        const double cauchy_b = (index - 1) / abbe / fc;
        const double cauchy_a = index - cauchy_b / (0.5876 * 0.5876);
        index = std::max(1.0, cauchy_a + cauchy_b / (micrometres * micrometres));
    }

    // Spread the weight by the wavelength's place between band centres, so
    // the spectrum stays continuous in the wavelength. Outside the first and
    // last centres the end band keeps all of it: no weight leaves the range.
    const double weight = sum / (b - a);
    const int lower = f < 0.5 ? chosen - 1 : chosen;
    const double s = f < 0.5 ? f + 0.5 : f - 0.5;
    if (lower < 0) {
        spectrum[0] = weight;
    } else if (lower + 1 == spectrum_bands) {
        spectrum[lower] = weight;
    } else {
        spectrum[lower] = weight * (1 - s);
        spectrum[lower + 1] = weight * s;
    }
    return lower + 1;
}

void thin_film_spectrum(spectrum_t& out, double thickness, double film_index, double base_index, double cosine) {
    const double sin_t = std::sqrt(std::max(0.0, 1 - cosine * cosine)) / film_index;
    const double cos_t = std::sqrt(std::max(0.0, 1 - sin_t * sin_t));
    const double path = 2 * film_index * thickness * cos_t;
    out = spectrum_t{};
    int counts[spectrum_bands] = {};
    for (int nm = spectrum_first_nm; nm <= spectrum_last_nm; ++nm) {
        const double x = path / nm;
        spectrum_accumulate(out, counts, nm, std::abs(1 - 2 * (x - std::floor(x))));
    }
    spectrum_average(out, counts);
    if (film_index > base_index)
        for (int band = 0; band < spectrum_bands; ++band) out[band] = 1 - out[band];
}
