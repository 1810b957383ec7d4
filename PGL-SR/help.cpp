// The help viewer: panels from the help library, chosen for context help
// through the help tables of the resources.
#include "program.h"

#include "resources.h"

void HelpInit() { ui::setHelp("Help for Quarvel - SR", "Quarvel-SR.hlp", HelpWindows()); }
