// QUARVEL-SR takes no arguments; everything is set through the menu. Only
// --help and --version answer, on the terminal, before any window exists.
#include "cmdline/cmdline.h"
#include "program.h"

int main(int argc, char **argv)
{
    const int status = QuarvelTerminalOption(argc, argv);
    if (status >= 0) return status;
    return QuarvelMain(argc, argv);
}
