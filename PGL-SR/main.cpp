// QUARVEL-SR takes no arguments; everything is set through the menu. Only
// --help and --version answer, on the terminal, before any window exists.
#include "cmdline/cmdline.h"
#include "media.h"
#include "program.h"

int main(int argc, char **argv)
{
    const int status = QuarvelTerminalOption(argc, argv);
    if (status >= 0) return status;
    // Ended by a signal while a file is being written (a recording), the
    // program leaves no temporary file behind.
    mediaRemoveTemporariesOnSignal();
    return QuarvelMain(argc, argv);
}
