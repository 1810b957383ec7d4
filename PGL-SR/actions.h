// The program's action table: every menu item once, with its label, its
// shortcut, its kind, the field of `view` it shows, its help panel and what
// it does. The menu bar, the shortcuts, the items' help panels,
// the menus' marks and greyed items and the menu part of `QUARVEL-SR --help`
// (and so the manual page) are all read from it (actions.cpp); nothing else
// lists the menu.
//
// Kinds:
//   Submenu, Separator  the menu's shape
//   Command             `run` does it (a dialog, a picture, the help ...)
//   Toggle              flips the record's `flag` (or its `effects` bit), then `run` if any
//   Choice              sets the record's `field` to `value` (or `realField` to
//                       `realValue`), then `run`; the item whose value the field
//                       holds carries the group's mark
//   Effects             stands for one Toggle per row of effects.h, with ids from IDM_EFFECT_FIRST
// A toggle or choice may be refused first by `takes` (given the new value).
// An item whose `needs` field of the record is 0, or one of whose
// `greyedByEffects` bits is on in the record's effects, is greyed and does
// nothing.
//
// Adding a menu item: an IDM_ id in Quarvel-SR.h, one row in actions.cpp
// (in menu order; a Command's `run` is its handler), and its help panel
// in help/Quarvel-SR.hlp under the row's panel number. A switch of the
// record: a field in viewSettings (picture/picture.h, with its start value
// in viewSettingsInit), a Toggle row naming it. A choice: one Choice row per
// value. An effect switch of tarv: one row in effects/effects.cpp only.
#pragma once

#include "picture.h"
#include "ui.h"

#include <string>
#include <vector>

enum class ActionKind { Submenu, Separator, Command, Toggle, Choice, Effects };

struct Action {
    unsigned id;     // IDM_*; 0 for a separator or the Effects rows' stand-in
    unsigned parent; // the submenu it lies in, 0 for the menu bar
    ActionKind kind;
    const char *label;      // '~' before the mnemonic
    ui::Shortcut shortcut;  // none() for none
    unsigned panel = 0;     // help panel, 0 for none
    int viewSettings::*flag = nullptr; // Toggle: the field it flips
    unsigned bit = 0;                  // Toggle of an effect switch: its TARV_* bit in `effects`
    int viewSettings::*field = nullptr; // Choice: the field it sets ...
    int value = 0;                      // ... to this value
    double viewSettings::*realField = nullptr; // Choice of a real number: the field it sets ...
    double realValue = 0.0;                    // ... to this value
    void (*run)() = nullptr;            // Command: what it does; Toggle, Choice: after the record changed
    bool (*takes)(int value) = nullptr; // may refuse a toggle's or choice's new value
    int viewSettings::*needs = nullptr; // greyed while this field is 0
    unsigned greyedByEffects = 0;       // greyed while any of these TARV_* bits is on
    const char *about = nullptr;        // what it does, for --help and the manual page
};

// The table with the Effects row expanded into one Toggle per effect
// switch, in menu order.
const std::vector<Action> &actions();
// The row of menu id `id`, or null.
const Action *findAction(unsigned id);

// Whether the item shows a mark for the record `v` (toggles and choices).
bool actionMarked(const Action &a, const viewSettings &v);
// Whether the item is greyed for the record `v`.
bool actionGreyed(const Action &a, const viewSettings &v);
// The shortcut as the menu shows it ("Ctrl+Shift+C", "Home"), "" for none.
std::string actionShortcut(const Action &a);
// The menus as --help lists them: each menu, its items and their shortcuts.
std::string actionsHelpText();
// The menu bar as the main window takes it: one item per row, the
// shortcut's hint after a tab, Toggles as check items and the Choices of
// one field as a group of radio items.
std::vector<ui::MenuItem> actionMenu();
