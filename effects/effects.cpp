// The rows of the effect switches (see effects.h for what each column feeds).
#include "effects.h"

#include "tarv.h"

extern "C" {

const effectSwitch effectSwitches[] = {
    {TARV_CONTRACTION, "~Length contraction", "length contraction", "contraction",
     "leave out the length contraction",
     "the moving frame contracted along its motion by 1/gamma", 441},
    {TARV_LIGHT_DELAY, "Light ~travel time", "light travel time", "light-delay",
     "leave out the light travel time (what synchronised clocks record)",
     "each point seen where it sent out the light that reaches the eye now", 442},
    {TARV_DOPPLER, "~Doppler colours", "Doppler colours", "doppler", "leave out the Doppler colour shift",
     "colours shifted in hue by the Doppler factor", 443},
    {TARV_EXACT_DOPPLER, "~Exact Doppler factor", "exact Doppler factor", "exact-doppler",
     "the exact observer-frame Doppler factor, 1/gamma at right angles",
     "the exact observer-frame Doppler factor, 1/gamma at right angles", 444},
    {TARV_SEARCHLIGHT, "~Searchlight brightness", "searchlight brightness", "searchlight",
     "brightness times the cube of the Doppler factor",
     "brightness times the cube of the Doppler factor", 445},
};
const size_t effectSwitchCount = sizeof effectSwitches / sizeof effectSwitches[0];

int effectOnAtStart(const effectSwitch *e) { return (TARV_DEFAULT_EFFECTS & e->bit) != 0; }

} // extern "C"
