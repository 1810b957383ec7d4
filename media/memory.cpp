// Giving freed memory back to the system (media.h). glibc keeps what a
// thread frees in that thread's arena for its next allocation; a clip's
// encoders free hundreds of megabytes at 3840 x 2160 that nothing of the
// program asks for again.
#include "media.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void mediaReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
