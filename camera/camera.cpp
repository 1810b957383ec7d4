// The eye's directions: R^T applied to the eye's -z, x and y, where R is
// the rotation by `angle` about `axis`; R^T is the rotation by -angle
// (Rodrigues' formula).
#include "camera.h"

#include <cmath>

namespace {

constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;

// v turned by `radians` about the unit axis k.
void rotate(const double k[3], double radians, const double v[3], double out[3])
{
    const double c = std::cos(radians), s = std::sin(radians);
    const double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    const double kdv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    for (int i = 0; i < 3; ++i) out[i] = v[i] * c + kxv[i] * s + k[i] * kdv * (1.0 - c);
}

void eyeAxis(double angle, const double axis[3], const double eye[3], double *out)
{
    if (!out) return;
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (len <= CAMERA_SHORTEST_AXIS) {
        for (int i = 0; i < 3; ++i) out[i] = eye[i];
        return;
    }
    const double k[3] = {axis[0] / len, axis[1] / len, axis[2] / len};
    rotate(k, -angle * radiansPerDegree, eye, out);
}

} // namespace

extern "C" void cameraAxes(double angle, const double axis[3], double look[3], double right[3], double up[3])
{
    static const double eyeLook[3] = {0.0, 0.0, -1.0}, eyeRight[3] = {1.0, 0.0, 0.0}, eyeUp[3] = {0.0, 1.0, 0.0};
    eyeAxis(angle, axis, eyeLook, look);
    eyeAxis(angle, axis, eyeRight, right);
    eyeAxis(angle, axis, eyeUp, up);
}
