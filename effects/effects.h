/* effects: tarv's effect switches as people name them, once.
 *
 * One row per switch. The program's Options > Effects menu, its help
 * subtable, the readout's "Effects off" and "Extra effects on" lines, and
 * quarvel-render's options and --help text are all read from this table;
 * none of them lists the switches itself.
 *
 * Adding an effect switch: its TARV_* bit and its vertex work in tarv, one
 * row here (in the menu's order), and its help panel in
 * PGL-SR/help/Quarvel-SR.hlp under the panel number of the row. A switch
 * that is on at the start (in TARV_DEFAULT_EFFECTS) becomes quarvel-render's
 * "--no-NAME" option that turns it off; one that is off becomes "--NAME",
 * which turns it on.
 *
 * State: none (constant data). Qt-free and OpenGL-free.
 */
#ifndef EFFECTS_H
#define EFFECTS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct effectSwitch {
    unsigned bit;           /* TARV_* */
    const char *menuLabel;  /* the menu item, '~' before its mnemonic */
    const char *name;       /* as the readout names it, in lower case */
    const char *option;     /* quarvel-render's option without "--no-" or "--" */
    const char *optionHelp; /* what the option does, for quarvel-render's --help */
    const char *about;      /* what the switch does when on, for the program's --help */
    unsigned helpPanel;     /* the item's panel in the help library */
} effectSwitch;

extern const effectSwitch effectSwitches[];
extern const size_t effectSwitchCount;

/* Non-zero when the switch is on at the start (tarv's TARV_DEFAULT_EFFECTS). */
int effectOnAtStart(const effectSwitch *e);

#ifdef __cplusplus
}
#endif

#endif /* EFFECTS_H */
