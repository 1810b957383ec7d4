/* The renderer's header compiled as C, as a C client would use it: every
 * declaration is referenced once, so a C++-only construct fails the build. */
#include "mubo.h"

#include <stddef.h>

int muboCClientDraws(void); /* called from no_context_test.cpp */

int muboCClientDraws(void)
{
    muboDrawProc objects[2] = {muboDrawLattice, muboDrawSphere};
    muboDrawProc frames[2] = {muboDrawObject, muboDrawWorld};
    muboSetTexture(0, NULL);
    muboSetTexture(1, NULL);
    muboInit();
    muboResize(640, 480);
    muboResize(640, 0);
    muboSetDetail(10);
    muboSetObject(objects[1]);
    muboSetObject(objects[0]);
    muboSetRestFrame(frames[0]);
    muboSetMovingFrame(frames[1]);
    muboSetRestFrame(frames[1]);
    muboSetMovingFrame(frames[0]);
    muboSpeed = 0.5;
    muboLoop = 1;
    muboDrawGeometry();
    muboFreeTextures();
    return muboSpeed == 0.5 && muboLoop == 1;
}
