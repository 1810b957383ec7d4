#include "cmdline.h"

#include "notice.h"
#include "actions.h"
#include "model.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Everything but the menus, which the action table lists (actionsHelpText).
const char kHelpHead[] =
    "Usage: QUARVEL-SR [--help | --version]\n"
    "Shows special relativity as an observer sees it. A lattice of thin rods, a\n"
    "sphere or a model file stands between two strips of grass; one of the two\n"
    "moves past the observer at up to 0.98 c. Every vertex is drawn where it was\n"
    "when it sent out the light that reaches the eye now, and every colour is\n"
    "shifted in hue by the Doppler factor of its vertex.\n"
    "\n"
    "The program takes no other arguments: every setting is made in its window,\n"
    "through the menu, the control dialogs and the mouse, and nothing is stored\n"
    "between runs.\n"
    "\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and the licence and exit\n"
    "\n";

const char kHelpTail[] =
    "F1 gives help on the highlighted menu item or the focused control.\n"
    "\n"
    "Files:\n"
    "The textures object.tex and grass.tex and the help library Quarvel-SR.hlp are\n"
    "read from the current folder, else from share/quarvel-sr beside the program's\n"
    "folder (/usr/share/quarvel-sr when it is installed in /usr/bin). A texture that\n"
    "cannot be read leaves its part of the scene untextured. The sample models are\n"
    "in the models folder there. Model files: ";

const char kVersion[] = "QUARVEL-SR (Quarvel - SR) " QUARVEL_VERSION "\n" QUARVEL_NOTICE;

// Writes the whole text; a short write or a failing flush is an error.
int print(const char *text)
{
    const std::size_t n = std::strlen(text);
    if (std::fwrite(text, 1, n, stdout) == n && std::fflush(stdout) == 0) return 0;
    std::fputs("QUARVEL-SR: cannot write to standard output\n", stderr);
    return 1;
}

} // namespace

int QuarvelTerminalOption(int argc, char **argv)
{
    if (argc != 2) return -1;
    if (!std::strcmp(argv[1], "--help"))
        return print((std::string(kHelpHead) + actionsHelpText() + "\n" + kHelpTail + modelFormatList() + ".\n").c_str());
    if (!std::strcmp(argv[1], "--version")) return print(kVersion);
    return -1;
}
