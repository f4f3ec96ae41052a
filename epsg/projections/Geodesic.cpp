#include "epsg/projections/Geodesic.h"

#include <cmath>
#include <numbers>

namespace Domain::EPSG {

// Vincenty's inverse in the arrangement of the NGS INVERSE routine, with its variable names.
// Nearly antipodal points make the longitude iteration oscillate, so it is bounded.
bool VincentyInverse(double a, double f, double lat1, double lon1, double lat2, double lon2,
                     double& distance, double& forwardAzimuth, double& backAzimuth) {
    constexpr int kMaxRounds = 200;
    constexpr double kPi = std::numbers::pi;
    if (!std::isfinite(a) || !std::isfinite(f) || !std::isfinite(lat1) || !std::isfinite(lon1) ||
        !std::isfinite(lat2) || !std::isfinite(lon2) || a <= 0.0 || f < 0.0 || f >= 1.0)
        return false;
    if (lat1 == lat2 && lon1 == lon2) {
        distance = forwardAzimuth = backAzimuth = 0.0;
        return true;
    }
    const double R = 1.0 - f;
    double TU1 = R * std::sin(lat1) / std::cos(lat1);
    double TU2 = R * std::sin(lat2) / std::cos(lat2);
    const double CU1 = 1.0 / std::sqrt(TU1 * TU1 + 1.0);
    const double SU1 = CU1 * TU1;
    const double CU2 = 1.0 / std::sqrt(TU2 * TU2 + 1.0);
    double S = CU1 * CU2;
    const double BAZ = S * TU2;
    const double FAZ = BAZ * TU1;
    // sin(U2 - U1) from the difference of the latitudes, which is exact for nearby points: the
    // textbook CU1·SU2 - SU1·CU2·cos X cancels on short lines and turns a millimetre's azimuth by
    // seconds of arc.
    const double c1 = std::cos(lat1), c2 = std::cos(lat2), dLat = lat2 - lat1;
    const double across = R * std::sin(dLat), along = c1 * c2 + R * R * std::sin(lat1) * std::sin(lat2);
    const double SDU = across / std::hypot(across, along);
    double X = lon2 - lon1;
    double SX = 0, CX = 0, SY = 0, CY = 0, Y = 0, C2A = 0, CZ = 0, E = 0, C = 0, D = 0, HX = 0;
    bool settled = false;
    for (int round = 0; round < kMaxRounds; ++round) {
        SX = std::sin(X);
        CX = std::cos(X);
        HX = 2 * std::sin(X / 2) * std::sin(X / 2);  // 1 - cos X without cancellation
        TU1 = CU2 * SX;
        TU2 = SDU + SU1 * CU2 * HX;
        SY = std::sqrt(TU1 * TU1 + TU2 * TU2);
        if (SY == 0.0) return false;  // antipodal or coincident on the auxiliary sphere
        CY = S * CX + FAZ;
        Y = std::atan2(SY, CY);
        const double SA = S * SX / SY;
        C2A = 1.0 - SA * SA;
        CZ = FAZ + FAZ;
        if (C2A > 0.0) CZ = CY - CZ / C2A;
        E = CZ * CZ * 2.0 - 1.0;
        C = ((-3.0 * C2A + 4.0) * f + 4.0) * C2A * f / 16.0;
        D = X;
        X = ((E * CY * C + CZ) * SY * C + Y) * SA;
        X = (1.0 - C) * X * f + lon2 - lon1;
        if (!std::isfinite(X)) return false;
        // Relative to the longitude difference, so that a short line's azimuth settles too.
        if (std::fabs(D - X) <= 5e-13 * std::fmin(1.0, std::fabs(X))) {
            settled = true;
            break;
        }
    }
    if (!settled) return false;
    const double faz = std::atan2(TU1, TU2);
    double baz = std::atan2(CU1 * SX, SDU - BAZ * HX) + kPi;
    if (baz >= 2.0 * kPi) baz -= 2.0 * kPi;
    X = std::sqrt((1.0 / R / R - 1.0) * C2A + 1.0) + 1.0;
    X = (X - 2.0) / X;
    C = 1.0 - X;
    C = (X * X / 4.0 + 1.0) / C;
    D = (0.375 * X * X - 1.0) * X;
    X = E * CY;
    S = 1.0 - E - E;
    const double s = ((((SY * SY * 4.0 - 3.0) * S * CZ * D / 6.0 - X) * D / 4.0 + CZ) * SY * D + Y) * C * a * R;
    if (!std::isfinite(s)) return false;
    distance = s;
    forwardAzimuth = faz;
    backAzimuth = baz;
    return true;
}

void AppendPolynomialCoefficients(std::vector<PolynomialCoefficient>& list, bool reverse) {
    static constexpr struct {
        std::int32_t code;
        double value;
    } kCoefficients[] = {
        {8623, -5.56098e-06}, {8716, -1.55391e-06}, {8717, -4.0262e-07},  {8718, -5.09693e-07},
        {8719, -8.19775e-07}, {8720, -2.47592e-07}, {8721, 1.36682e-07},  {8722, 1.86198e-07},
        {8723, 1.2335e-07},   {8632, 5.68797e-08},  {8633, -2.32217e-09}, {8634, -7.69931e-09},
        {8635, -7.86953e-09}, {8636, -6.12216e-09}, {8637, -4.01382e-09}, {8639, 1.48944e-05},
        {8724, 2.68191e-06},  {8725, 2.4529e-06},   {8726, 2.944e-07},    {8643, 1.5226e-06},
        {8644, 9.10592e-07},  {8645, -3.68241e-07}, {8646, -8.51732e-07}, {8647, -5.66713e-07},
        {8648, -1.85188e-07}, {8649, 2.84312e-08},  {8650, 6.84853e-08},  {8651, 5.00828e-08},
        {8652, 4.15937e-08},  {8653, 7.62236e-09},
    };
    for (const auto& c : kCoefficients) list.push_back({c.code, reverse ? -c.value : c.value, 9203});
}

}  // namespace Domain::EPSG
