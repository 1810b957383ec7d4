#include "lesson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::string message(const std::string &path, const std::string &field, const std::string &reason)
{
    return "lesson \"" + path + "\": " + field + ": " + reason;
}

// A text field of `j`: true with it in `out`, else false with the reason.
bool text(const json &j, const char *key, std::string &out, std::string &why)
{
    if (!j.contains(key)) return why = "missing", false;
    if (!j.at(key).is_string() || j.at(key).get<std::string>().empty()) return why = "must be a text", false;
    out = j.at(key).get<std::string>();
    return true;
}

} // namespace

bool lessonRead(const std::string &path, Lesson &lesson, std::string &error)
{
    // The file is read with the scene reader's checks (regular, small),
    // then parsed as a lesson.
    std::string content;
    if (!sceneReadText(path, content, error, "lesson")) return false;
    json j;
    try {
        j = json::parse(content);
    } catch (const json::exception &e) {
        std::string why = e.what();
        why.erase(0, why.find(']') == std::string::npos ? 0 : why.find(']') + 2);
        return error = message(path, "file", "not JSON (" + why + ")"), false;
    }
    if (!j.is_object()) return error = message(path, "file", "not a JSON object { ... }"), false;
    if (!j.contains("version") || !j.at("version").is_number_integer() || j.at("version").get<long long>() != 1)
        return error = message(path, "version", "must be 1"), false;
    Lesson read;
    read.path = path;
    std::string why;
    if (!text(j, "title", read.title, why)) return error = message(path, "title", why), false;
    if (!j.contains("steps") || !j.at("steps").is_array() || j.at("steps").empty())
        return error = message(path, "steps", "must be a list of one step or more"), false;
    const fs::path folder = fs::path(path).parent_path();
    int number = 0;
    for (const json &s : j.at("steps")) {
        const std::string field = "steps[" + std::to_string(++number) + "]";
        if (!s.is_object()) return error = message(path, field, "must be an object { ... }"), false;
        LessonStep step;
        std::string name;
        for (auto [key, out] : {std::pair{"scene", &name}, {"predict", &step.predict}, {"explain", &step.explain}})
            if (!text(s, key, *out, why)) return error = message(path, field + "." + key, why), false;
        step.scenePath = (folder / name).lexically_normal().string();
        if (!sceneRead(step.scenePath, step.scene, error, nullptr)) return false;
        read.steps.push_back(std::move(step));
    }
    lesson = std::move(read);
    return true;
}

std::vector<Lesson> lessonReadFolder(const std::string &folder, std::vector<std::string> &errors)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".lesson") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Lesson> lessons;
    for (const std::string &name : names) {
        Lesson l;
        std::string error;
        if (lessonRead(name, l, error)) lessons.push_back(std::move(l));
        else errors.push_back(error);
    }
    return lessons;
}
