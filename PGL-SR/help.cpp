// The help instance: panels from the help library, chosen for context help
// through the help tables of the resources.
#include "program.h"

#include "Quarvel-SR.h"

void HelpInit()
{
    HELPINIT hini{};
    hini.cb = sizeof(HELPINIT);
    hini.ulReturnCode = 0;
    hini.pszTutorialName = nullptr;
    hini.phtHelpTable = unsigned(wsMP2(HELP_TABLE, 0xFFFF));
    hini.hmodHelpTableModule = 0;
    hini.hmodAccelActionBarModule = 0;
    hini.idAccelTable = 0;
    hini.idActionBar = 0;
    hini.pszHelpWindowTitle = "Help for Quarvel - SR";
    hini.fShowPanelId = 0;
    hini.pszHelpLibraryName = "Quarvel-SR.hlp";

    hwndHelp = wsCreateHelpInstance(hab, &hini);
    if (!hwndHelp) DisplayError("Unable to initialize help.");
    wsAssociateHelpInstance(hwndHelp, hwndFrame);
}
