// The table of a scene file's fields: one row per field, read and written by
// scene.cpp's two loops. A new setting of the view record is one new row.
#pragma once

#include "picture.h"

enum class SceneFieldKind {
    Number,  // a finite number in [low, high]
    Whole,   // a whole number, one of `allowed`
    Switch,  // true or false; the member is 0 or 1
    Choice,  // one of the names of `choices`; the member is its value
    Vector,  // three numbers, each in [low, high]; the file holds `scale` times the member
    Effect,  // true or false: tarv's switch `bit` in view.effects (inside "effects")
};

struct SceneChoice {
    const char *name;
    int value;
};

struct SceneField {
    const char *name;  // the JSON key; Effect rows are keys of the "effects" object
    SceneFieldKind kind;
    double viewSettings::*number = nullptr;    // Number
    int viewSettings::*whole = nullptr;        // Whole, Switch, Choice
    double (viewSettings::*vector)[3] = nullptr;  // Vector
    unsigned bit = 0;                          // Effect
    double low = 0, high = 0;                  // Number, Vector
    double scale = 1;                          // Vector
    const SceneChoice *choices = nullptr;      // Choice: names and values, ended by a null name
    const int *allowed = nullptr;              // Whole: the values, ended by 0
};

// The rows, in the order the file is written; ended by a row without a name.
extern const SceneField kSceneFields[];
// The object of the effect switches.
constexpr const char *kSceneEffectsKey = "effects";
