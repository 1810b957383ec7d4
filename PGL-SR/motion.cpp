// Options > Motion: a motion is taken only where the object can make it
// (off its horizon, its rim below c); otherwise the one line why goes to a
// message box, and the motion in use stays. A speed the motion cannot be
// drawn at is clipped, and the line why goes to a warning box.
#include "program.h"

#include "numbers.h"
#include "picture.h"

#include <string>

bool MotionTakes(int motion)
{
    viewSettings wanted = view;
    wanted.motion = motion;
    const char *why = viewMotionWhyNot(&wanted);
    if (!why[0]) return true;
    Complain(why);
    return false;
}

void SetSpeed(double speed, ViewChange change)
{
    const std::string why = viewSetSpeed(&view, speed);
    ViewChanged(change);
    if (!why.empty()) Complain(why, ui::Box::Warning);
}

std::string SpeedFactorsText(double speed)
{
    const speedFactors f = viewSpeedFactors(speed);
    return "\xCE\xB3 = " + numbers::writeFixed(f.gamma, 3) + "   D ahead " + numbers::writeFixed(f.ahead, 2) +
           ", behind " + numbers::writeFixed(f.behind, 2);
}
