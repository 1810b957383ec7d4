// The program's resource tables (menu, accelerators, icon, dialog templates,
// help tables), handed to the window system at start-up.
#pragma once

#include "ws.h"

extern const wsResources quarvelResources;
