// What the diagram's sources share: the step of a scale. Not installed.
#pragma once

#include <cmath>

// 1, 2 or 5 times a power of ten, near span / count: the axes' ticks, the
// clocks' ticks.
inline double diagramNiceStep(double span, int count)
{
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10.0 * power;
}
