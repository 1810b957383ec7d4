// lesson: a guided lesson as data, a short sequence of steps, each a scene
// and its text. Qt-free; read by the program's Help > "Lessons" panel and
// checked by the tests. The format's manual is docs/lesson-format.md.
//
// A lesson is one JSON file (*.lesson) beside its scenes:
//   { "version": 1, "title": "...", "steps": [
//       { "scene": "a.qsr", "predict": "question", "explain": "what it shows, with the numbers",
//         "numbers": [ { "says": "2.29", "is": "gamma", "speed": 0.9 } ] } ] }
// A step asks first ("predict"); "Show" sets its scene and gives the
// explanation. "numbers" lists what the explanation claims, for the test
// that computes each one afresh; the reader leaves it to that test.
//
// Errors: lessonRead returns false, changes nothing and leaves one line,
// `lesson "FILE": FIELD: REASON`, as scene files do; a step's scene must
// open (its message is then the scene's). Files are refused as scenes are
// (not a regular file, over 1 MiB).
//
// State: none. Thread-safe.
#pragma once

#include "scene_file.h"

#include <string>
#include <vector>

struct LessonStep {
    std::string scenePath;  // the scene's file, from the lesson's folder
    Scene scene;            // as read
    std::string predict;    // the question asked before "Show"
    std::string explain;    // the explanation given on "Show"
};

struct Lesson {
    std::string path;
    std::string title;
    std::vector<LessonStep> steps;  // at least one
};

bool lessonRead(const std::string &path, Lesson &lesson, std::string &error);

// The lessons in `folder` (its *.lesson files, in name order); a lesson that
// does not open is left out with its message in `errors`.
std::vector<Lesson> lessonReadFolder(const std::string &folder, std::vector<std::string> &errors);
