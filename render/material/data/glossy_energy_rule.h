#pragma once
// The rule behind glossy_energy_table: the chance that a glossy lobe
// reflects a direction below the surface. Shared by the table's generator and
// by the test that keeps the checked-in table in step with it.

#include <cmath>
#include <cstdint>
#include <numbers>

// Microfacet normals have cos(theta) = w^(1 / E) with w uniform in [0, 1].
// A direction arriving at angle alpha from the normal mirrors below the
// surface for theta above pi/4 + alpha/2, never below pi/4 - alpha/2, and in
// between for the fraction of azimuths acos(cot(alpha) cot(2 theta)) / pi.
// Integrating over w (not theta) keeps very sharp lobes well resolved.
class glossy_rule_lobe_c {
public:
    glossy_rule_lobe_c(double mu, double exponent) : mu_(mu), s_(std::sqrt(1 - mu * mu)), exponent_(exponent) {}

    double below_surface() const {
        const double alpha = std::acos(mu_);
        const double theta_low = (std::numbers::pi / 2 - alpha) / 2;
        const double theta_high = (std::numbers::pi / 2 + alpha) / 2;
        const double w_low = w_of(theta_high);  // all azimuths below from here down
        const double w_high = w_of(theta_low);
        if (!(w_high > w_low)) return w_low;
        const double f_low = azimuths_below(w_low), f_high = azimuths_below(w_high);
        const double f_mid = azimuths_below((w_low + w_high) / 2);
        return w_low + simpson(w_low, w_high, f_low, f_mid, f_high, whole(w_low, w_high, f_low, f_mid, f_high), 50);
    }

private:
    double w_of(double theta) const { return std::pow(std::cos(theta), exponent_); }

    double azimuths_below(double w) const {
        if (w <= 0) return 1;
        // 1 - cos(theta) without cancellation for exponents up to 1e8.
        const double one_minus_c = -std::expm1(std::log(w) / exponent_);
        const double theta = 2 * std::asin(std::sqrt(std::fmin(1.0, one_minus_c / 2)));
        const double sin2 = std::sin(2 * theta);
        if (sin2 <= 0) return theta > 1 ? 1 : 0;  // the normal itself, or flat on the surface
        const double a = mu_ * std::cos(2 * theta) / (s_ * sin2);
        return std::acos(std::fmax(-1.0, std::fmin(1.0, a))) / std::numbers::pi;
    }

    static double whole(double a, double b, double fa, double fm, double fb) { return (b - a) * (fa + 4 * fm + fb) / 6; }

    // Adaptive Simpson; the integrand has square-root corners at both ends.
    double simpson(double a, double b, double fa, double fm, double fb, double estimate, int depth) const {
        const double m = (a + b) / 2;
        const double flm = azimuths_below((a + m) / 2), frm = azimuths_below((m + b) / 2);
        const double left = whole(a, m, fa, flm, fm), right = whole(m, b, fm, frm, fb);
        const double delta = left + right - estimate;
        if (depth <= 0 || std::fabs(delta) <= 1e-10) return left + right + delta / 15;
        return simpson(a, m, fa, flm, fm, left, depth - 1) + simpson(m, b, fm, frm, fb, right, depth - 1);
    }

    double mu_, s_, exponent_;
};

// Entry [roughness class][cosine class] in fixed point (32768 = 1).
inline int32_t glossy_energy_rule(int roughness_class, int cosine_class) {
    if (roughness_class <= 0) return 0;  // a mirror loses nothing
    // The grazing column of the sharpest lobes, as the renderer has always had it.
    static constexpr int32_t grazing[9] = {0, 16317, 16368, 16376, 16381, 16381, 16381, 16382, 16382};
    if (cosine_class == 0 && roughness_class < 9) return grazing[roughness_class];
    const double exponent = std::pow(100.0 / roughness_class, 4);
    const double p = glossy_rule_lobe_c(cosine_class / 100.0, exponent).below_surface();
    return int32_t(std::lround(32768 * p));
}
