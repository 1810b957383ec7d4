// The GLSL program that draws the arrays: OpenGL's fixed-function lighting,
// texture modulation and fog of the scene, with the ambient, diffuse and
// specular colours taken per vertex from attributes.
#pragma once

#include <string>

namespace arrays {

// Attribute slots of the three colours; clear of the slots that some
// drivers share with the position, normal, colour and texture coordinates.
enum { ambientSlot = 1, diffuseSlot = 6, specularSlot = 7 };

struct LightingProgram {
    unsigned program = 0;
    int fogOn = -1, textureOn = -1, fogScale = -1, image = -1; // uniform locations
};

// Compiles and links the program in the current context. On failure
// returns false with one line in `why`.
bool makeLightingProgram(LightingProgram &out, std::string &why);

} // namespace arrays
