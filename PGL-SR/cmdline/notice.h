// What --version prints after its first line, in QUARVEL-SR and in
// quarvel-render alike. QUARVEL_VERSION, the project's version, comes from
// the build (target quarvel_version).
#pragma once

#ifndef QUARVEL_VERSION
#error "QUARVEL_VERSION must be defined by the build"
#endif

// A string literal, so that it joins the version line at compile time.
#define QUARVEL_NOTICE                                                                  \
    "Copyright (C) 2026 the Quarvel - SR developers.\n"                                 \
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n" \
    "This is free software: you are free to change and redistribute it.\n"              \
    "There is NO WARRANTY, to the extent permitted by law.\n"
