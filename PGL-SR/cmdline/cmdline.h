// The terminal side of QUARVEL-SR. The program is driven from its menu and
// takes at most a scene file to start from; only `--help` and `--version`, each given alone,
// answer on standard output, before anything opens a display, so that they
// work on a terminal without X and can make the manual page (help2man).
// No state; nothing here includes Qt or touches the window system.
#pragma once

// Handles `QUARVEL-SR --help` and `QUARVEL-SR --version`: prints the text and
// returns the exit status (0, or 1 when standard output cannot be written).
// Any other command line returns -1: the program starts as usual and the
// arguments are ignored.
int QuarvelTerminalOption(int argc, char **argv);
