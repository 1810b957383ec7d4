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
};

struct SceneChoice {
    const char *name;
    int value;
};

struct SceneField {
    const char *name;  // the JSON key
    SceneFieldKind kind;
    double viewSettings::*number = nullptr;    // Number
    int viewSettings::*whole = nullptr;        // Whole, Switch, Choice
    double (viewSettings::*vector)[3] = nullptr;  // Vector
    double low = 0, high = 0;                  // Number, Vector
    double scale = 1;                          // Vector
    const SceneChoice *choices = nullptr;      // Choice: names and values, ended by a null name
    const int *allowed = nullptr;              // Whole: the values, ended by 0
};

// The rows, in the order the file is written; ended by a row without a name.
extern const SceneField kSceneFields[];
// The object of tarv's effect switches: one true or false each, named as
// quarvel-render's options name them (effects/effects.h).
constexpr const char *kSceneEffectsKey = "effects";
