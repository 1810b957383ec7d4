#include "cmdline.h"

#include "notice.h"

#include <cstdio>
#include <cstring>

namespace {

const char kHelp[] =
    "Usage: QUARVEL-SR [FILE.qsr | --help | --version]\n"
    "Shows special relativity as an observer sees it. A lattice of thin rods or a\n"
    "sphere stands between two strips of grass; one of the two moves past the\n"
    "observer at up to 0.98 c. Every vertex is drawn where it was when it sent out\n"
    "the light that reaches the eye now, and every colour is shifted in hue by the\n"
    "Doppler factor of its vertex.\n"
    "\n"
    "Every setting is made in its window, through the menu and the control\n"
    "dialogs; nothing is stored between runs unless you save a scene. A scene\n"
    "file (.qsr, File > Save Scene...) given as the one argument is the view the\n"
    "program starts with.\n"
    "\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and the licence and exit\n"
    "\n"
    "Menus:\n"
    "  Control      Translate..., Rotate..., Time..., Speed...: the camera position,\n"
    "               the view rotation, the observer's local time and the speed\n"
    "               (0 to 0.98 c in steps of 0.02)\n"
    "  Options      the frame at rest (World or Object), the object (Lattice or\n"
    "               Sphere), Doppler (Ctrl+D: the visible band, or a wide\n"
    "               false-colour band), Freeze (Ctrl+F: starts and stops the clock,\n"
    "               1 unit of local time per 100 ms), Loop (Ctrl+L: back to 0 after\n"
    "               100)\n"
    "  Graphics     Fog (Ctrl+G), Texture (Ctrl+T) and the level of detail\n"
    "  Help         an index, general help, help on using help, guided lessons and\n"
    "               the product information; F1 gives help on the highlighted menu\n"
    "               item or the focused control\n"
    "\n"
    "Files:\n"
    "The textures object.tex and grass.tex and the help library Quarvel-SR.hlp are\n"
    "read from the current folder, else from share/quarvel-sr beside the program's\n"
    "folder (/usr/share/quarvel-sr when it is installed in /usr/bin). A texture that\n"
    "cannot be read leaves its part of the scene untextured.\n";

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
    if (!std::strcmp(argv[1], "--help")) return print(kHelp);
    if (!std::strcmp(argv[1], "--version")) return print(kVersion);
    return -1;
}
