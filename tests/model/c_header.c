/* model.h is a C header: this unit includes it from C and takes the address
 * of every function, so a C++-only construct or a missing prototype breaks
 * the build. */
#include "model.h"

typedef void (*anyFunction)(void);

int modelCHeaderFunctionCount(void);
int modelCHeaderFunctionCount(void)
{
    const anyFunction functions[] = {
        (anyFunction)modelOpen,         (anyFunction)modelOpenMemory,    (anyFunction)modelClose,
        (anyFunction)modelIsOpen,       (anyFunction)modelSetDetail,     (anyFunction)modelGetDetail,
        (anyFunction)modelSetPlacement, (anyFunction)modelGetPlacement,  (anyFunction)modelLastError,
        (anyFunction)modelDraw,         (anyFunction)modelTriangleCount, (anyFunction)modelMaterialCount,
        (anyFunction)modelGetBounds,
    };
    int n = 0;
    for (unsigned i = 0; i < sizeof functions / sizeof functions[0]; ++i) n += functions[i] != 0;
    return n + (MODEL_PLACE_FIT == 0) + (MODEL_PLACE_REAL_SIZE == 1) - 2;
}
