// What the soak benchmarks share: the memory of this process and the X
// windows of the display, read the same way before and after a long run.
#pragma once

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Resident set size of this process in KiB (VmRSS), or -1.
inline long residentKiB()
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

// Bytes of the C heap in use (allocated and not yet freed) in KiB: unlike
// the resident size, it shrinks again when memory is given back.
inline long heapInUseKiB()
{
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}
