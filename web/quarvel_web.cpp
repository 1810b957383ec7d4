// The browser edition's module: the view record, read from the page's
// address (quarvel-render's option names) or a scene's JSON, and painted
// through gles/ on the page's WebGL 2 canvas. The page's script calls the
// web* functions; every text handed back lives until the next call.
#include "gles.h"
#include "model_web.h"

#include "diagram.h"
#include "effects.h"
#include "model.h"
#include "numbers.h"
#include "overlay.h"
#include "probe_panel.h"
#include "picture.h"
#include "render_command.h"
#include "bounded_json.h"
#include "scene_file.h"
#include "tarv.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

viewSettings view;    // what the page shows
viewSettings shown;   // the record the picture on the canvas was painted from
viewSettings pending; // an address or scene being read; becomes view only when whole
int width = 640, height = 480, pendingWidth = 640, pendingHeight = 480;
std::string message;  // the last error, "" when none
int modelNumber = 0;  // the models opened so far
std::string text;     // the last text handed to the page

std::string quoted(const char *value) { return std::string("\"") + value + "\""; }

bool readNumber(const char *name, const char *value, double low, double high, double &out)
{
    double v = 0.0;
    if (numbers::readDecimal(value, v) != numbers::Reading::Number) {
        message = std::string(name) + ": " + quoted(value) + " is not a number";
        return false;
    }
    if (!(v >= low && v <= high)) {
        char range[96];
        std::snprintf(range, sizeof range, " is not between %g and %g", low, high);
        message = std::string(name) + ": " + quoted(value) + range;
        return false;
    }
    out = v;
    return true;
}

bool readTriple(const char *name, const char *value, double *out)
{
    std::string s(value);
    double v[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = s.find(',', start);
        if ((i < 2) != (comma != std::string::npos)) {
            message = std::string(name) + ": " + quoted(value) + " is not three numbers X,Y,Z";
            return false;
        }
        const std::string part = s.substr(start, i < 2 ? comma - start : std::string::npos);
        if (!readNumber(name, part.c_str(), -1e9, 1e9, v[i])) return false;
        start = comma + 1;
    }
    for (int i = 0; i < 3; ++i) out[i] = v[i];
    return true;
}

bool isOn(const char *value) { return std::strcmp(value, "") == 0 || std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0; }

// One option of quarvel-render, NAME=VALUE, into the pending record.
bool setOption(const char *name, const char *value)
{
    viewSettings &v = pending;
    const std::string n(name);
    double d = 0.0;
    if (n == "speed") {
        if (!readNumber(name, value, numbers::kTypedSpeed.low, numbers::kTypedSpeed.high, d)) return false;
        // quarvel-render's speed is the world-at-rest speed; frame=object negates it below.
        v.speed = v.restFrame == VIEW_OBJECT_AT_REST ? -d : d;
        return true;
    }
    if (n == "time") return readNumber(name, value, -1e15, 1e15, v.localTime);
    if (n == "angle") return readNumber(name, value, -360.0, 360.0, v.angle);
    if (n == "pos") return readTriple(name, value, v.pos);
    if (n == "axis") return readTriple(name, value, v.rotAxis);
    if (n == "detail") {
        long long whole = 0;
        if (numbers::readWhole(value, whole) != numbers::Reading::Number || whole < 1 || whole > 1000) {
            message = std::string(name) + ": " + quoted(value) + " is not a whole number from 1 to 1000";
            return false;
        }
        v.detail = int(whole);
        return true;
    }
    if (n == "size") {
        int w = 0, h = 0;
        char rest = 0;
        if (std::sscanf(value, "%dx%d%c", &w, &h, &rest) != 2 || w < 16 || h < 16 || w > 3840 || h > 2160) {
            message = std::string(name) + ": " + quoted(value) + " is not WIDTHxHEIGHT from 16x16 to 3840x2160";
            return false;
        }
        pendingWidth = w;
        pendingHeight = h;
        return true;
    }
    if (n == "frame") {
        const bool object = std::strcmp(value, "object") == 0;
        if (!object && std::strcmp(value, "world") != 0) {
            message = std::string(name) + ": " + quoted(value) + " is neither world nor object";
            return false;
        }
        const int frame = object ? VIEW_OBJECT_AT_REST : VIEW_WORLD_AT_REST;
        if (frame != v.restFrame) v.speed = -v.speed;
        v.restFrame = frame;
        return true;
    }
    if (n == "object") {
        if (std::strcmp(value, "lattice") == 0) v.object = VIEW_LATTICE;
        else if (std::strcmp(value, "sphere") == 0) v.object = VIEW_SPHERE;
        else if (std::strcmp(value, "model") == 0 && modelIsOpen()) v.object = VIEW_MODEL;
        else {
            message = std::string(name) + ": " + quoted(value) + " is neither lattice nor sphere";
            return false;
        }
        return true;
    }
    if (n == "doppler") {
        if (std::strcmp(value, "narrow") == 0) v.narrowDoppler = 1;
        else if (std::strcmp(value, "wide") == 0) v.narrowDoppler = 0;
        else {
            message = std::string(name) + ": " + quoted(value) + " is neither narrow nor wide";
            return false;
        }
        return true;
    }
    if (n == "compare") {
        // "off" is the page's own, for its control; the rest are quarvel-render's.
        static const char *const names[] = {"off", "measured", "newtonian", "rest"};
        for (int i = 0; i < 4; ++i)
            if (std::strcmp(value, names[i]) == 0) {
                v.compare = VIEW_COMPARE_OFF + i;
                return true;
            }
        message = std::string(name) + ": " + quoted(value) + " is none of off, measured, newtonian and rest";
        return false;
    }
    if (n == "drawing") {
        static const char *const names[] = {"arrays", "immediate", "shader"};
        for (int i = 0; i < 3; ++i)
            if (std::strcmp(value, names[i]) == 0) {
                v.drawing = VIEW_DRAW_ARRAYS + i;
                return true;
            }
        message = std::string(name) + ": " + quoted(value) + " is none of arrays, immediate and shader";
        return false;
    }
    if (n == "overlay-scale") return readNumber(name, value, 0.5, 4.0, v.overlayScale);
    int *flag = n == "fog"          ? &v.fog
                : n == "texture"    ? &v.texture
                : n == "loop"       ? &v.loop
                : n == "readout"    ? &v.readout
                : n == "legend"     ? &v.legend
                : n == "rest-shape" ? &v.restShape
                : n == "clocks"     ? &v.clocks
                : n == "real-size"  ? &v.modelRealSize
                                    : nullptr;
    if (flag) {
        *flag = isOn(value);
        return true;
    }
    // The effect switches as quarvel-render names them: --NAME turns one on,
    // --no-NAME (or its own word) off.
    for (std::size_t i = 0; i < effectSwitchCount; ++i) {
        const effectSwitch &e = effectSwitches[i];
        const std::string off = e.awayOption ? e.awayOption : std::string("no-") + e.option;
        const bool on = isOn(value);
        if (n == e.option) {
            v.effects = on ? v.effects | e.bit : v.effects & ~e.bit;
            return true;
        }
        if (n == off) {
            v.effects = on ? v.effects & ~e.bit : v.effects | e.bit;
            return true;
        }
    }
    message = "the address names no option " + quoted(name);
    return false;
}

// What an address starts from: quarvel-render's start, the words over the
// picture only when asked for.
void addressStart(viewSettings &v)
{
    viewSettingsInit(&v);
    v.readout = 0;
}

} // namespace

extern "C" {

// The context on the page's canvas "#picture" and the scene's programs and
// textures (two .tex files' bytes: a 20-byte header, then 128 x 128 BGR).
EMSCRIPTEN_KEEPALIVE const char *webStart(const unsigned char *objectTex, int objectLength,
                                          const unsigned char *groundTex, int groundLength)
{
    addressStart(view);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.antialias = false; // the desktop's picture is not multisampled
    attributes.alpha = false;
    attributes.preserveDrawingBuffer = true; // Save Picture reads the canvas after the frame
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#picture", &attributes);
    if (context <= 0) {
        message = "this browser offers no WebGL 2";
        return message.c_str();
    }
    emscripten_webgl_make_context_current(context);
    std::vector<unsigned char> images[2];
    const unsigned char *files[2] = {objectTex, groundTex};
    const int lengths[2] = {objectLength, groundLength};
    for (int i = 0; i < 2; ++i) {
        if (lengths[i] < 20 + 128 * 128 * 3) continue;
        images[i].resize(128 * 128 * 3);
        for (int p = 0; p < 128 * 128; ++p)
            for (int c = 0; c < 3; ++c) images[i][std::size_t(3 * p + c)] = files[i][20 + 3 * p + 2 - c];
    }
    if (!glesInit(images[0].empty() ? nullptr : images[0].data(), images[1].empty() ? nullptr : images[1].data(),
                  message))
        return message.c_str();
    message.clear();
    return "";
}

// Reading an address or a scene: begin from the view as it is (or from the
// start record), set options, then commit, which takes the record only when
// every option was good; the view is otherwise unchanged.
EMSCRIPTEN_KEEPALIVE void webBegin(int fromStart)
{
    pending = view;
    if (fromStart) addressStart(pending);
    pendingWidth = width;
    pendingHeight = height;
    message.clear();
}
EMSCRIPTEN_KEEPALIVE int webSet(const char *name, const char *value)
{
    if (!message.empty()) return 0;
    return setOption(name, value) ? 1 : 0;
}
// A scene's JSON (a .qsr file's text) as the pending record; name is the file's name for messages.
EMSCRIPTEN_KEEPALIVE int webSetScene(const char *json, const char *name)
{
    if (!message.empty()) return 0;
    Scene scene;
    std::string error;
    // A scene's model is a file the page cannot look for: the scene is
    // read without it, and shows the model open when it names that one.
    std::string text = json;
    bool showsModel = false;
    nlohmann::json j;
    std::string field, why;
    const JsonBounds bounds = {.depth = 3, .members = 64, .values = 512, .keyBytes = 64, .textBytes = 4096};
    if (jsonParseBounded(text, bounds, j, field, why) && j.is_object() && j.contains("model")) {
        const nlohmann::json &m = j.at("model");
        const std::string file = m.is_string() ? m.get<std::string>() : "";
        const std::string base = file.substr(file.find_last_of("/\\") == std::string::npos ? 0 : file.find_last_of("/\\") + 1);
        showsModel = j.contains("object") && j.at("object") == "model";
        if (showsModel && (!modelIsOpen() || base != modelName())) {
            message = "scene \"" + std::string(name) + "\": model: \"" + base +
                      "\" is not the model open (Open Model opens it first)";
            return 0;
        }
        j.erase("model");
        if (showsModel) j["object"] = "lattice";
        text = j.dump();
    }
    if (!sceneParse(text, name, scene, error, nullptr)) {
        message = error;
        return 0;
    }
    if (showsModel) scene.view.object = VIEW_MODEL;
    scene.view.model = modelIsOpen() ? modelNumber : 0;
    scene.view.modelName = modelIsOpen() ? modelName() : nullptr;
    pending = scene.view;
    return 1;
}
EMSCRIPTEN_KEEPALIVE const char *webCommit(void)
{
    if (message.empty()) {
        view = pending;
        width = pendingWidth;
        height = pendingHeight;
    }
    return message.c_str();
}

EMSCRIPTEN_KEEPALIVE int webWidth(void) { return width; }
EMSCRIPTEN_KEEPALIVE int webHeight(void) { return height; }

// One picture at the view's size; the time it ends with goes into the view.
EMSCRIPTEN_KEEPALIVE void webPaint(void)
{
    std::string why;
    if (view.object == VIEW_MODEL && !webModelPrepare(view.detail, view.modelRealSize ? MODEL_PLACE_REAL_SIZE : MODEL_PLACE_FIT, why))
        message = why;
    shown = view;
    glesPaint(&view, width, height);
}

// A model file read by the page's model reader (its bytes as
// model_internal.h encodes a model), named `name`: the object from now on,
// as Open Model makes it on the desktop. "" or the one line why not.
EMSCRIPTEN_KEEPALIVE const char *webOpenModel(const char *name, const unsigned char *bytes, int size)
{
    message.clear();
    if (!webModelOpen(name, bytes, std::size_t(size), message)) return message.c_str();
    view.object = VIEW_MODEL;
    view.model = ++modelNumber;
    view.modelName = modelName();
    return "";
}

// A click on the picture at (x, y) from its top left: what the picture
// shown there shows, as quarvel-render --probe's JSON line, kept in the
// record as the desktop keeps it (the point in its own frame, so that its
// mark and panel follow the clock and the camera); the page then repaints.
EMSCRIPTEN_KEEPALIVE const char *webProbe(int x, int y)
{
    pictureProbe p;
    glesProbeAt(&shown, shown.localTime, width, height, x, y, &p);
    view.probe = p.what;
    if (p.what != PROBE_NOTHING)
        for (int i = 0; i < 3; ++i) {
            view.probePoint[i] = p.event.rest[i] - shown.pos[i];
            view.probeColour[i] = p.restColour[i];
        }
    char line[1024];
    pictureProbeJson(&p, line, sizeof line);
    text = line;
    return text.c_str();
}
// Waits until the picture is drawn (for timing it).
EMSCRIPTEN_KEEPALIVE void webFinish(void) { glFinish(); }

// The view as the address writes it: quarvel-render's options for the
// record (render_command.h), "--NAME=VALUE" as NAME=VALUE, "--NAME" as NAME=1.
EMSCRIPTEN_KEEPALIVE const char *webQuery(void)
{
    Scene scene = sceneStart();
    scene.view = view;
    const std::vector<std::string> arguments = sceneRenderArguments(scene, width, height);
    text.clear();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string a = arguments[i].substr(2);
        if (a.find('=') == std::string::npos) a += "=1";
        if (!text.empty()) text += '&';
        text += a;
    }
    return text.c_str();
}

// The readout's lines (picture/readout.cpp), one a line, for the page to
// show beside the picture when the record asks for it; "" when not.
EMSCRIPTEN_KEEPALIVE const char *webReadout(void)
{
    text.clear();
    if (!view.readout) return "";
    for (const std::string &line : readoutLines(view)) text += line + "\n";
    return text.c_str();
}

// The probe's panel's lines (probe_panel.h), one a line; "" without a probe.
EMSCRIPTEN_KEEPALIVE const char *webProbeLines(void)
{
    text.clear();
    for (const std::string &line : probeLines(view)) text += line + "\n";
    return text.c_str();
}

// The spacetime diagram of the view as an SVG document, as quarvel-render
// --diagram writes it for the same settings.
EMSCRIPTEN_KEEPALIVE const char *webDiagram(void)
{
    text = diagramSvg(diagramLayout(diagramCompute(view)));
    return text.c_str();
}

// The colour legend the record asks for, as the picture's legend words it
// (overlay.h), in JSON: {"title", "whose", "places": [{"where", "D",
// "daylight", "brightness"}], "rows": [[{"colour", "outside"}]], "more",
// "formula", "theta"}, "" for the texts a legend leaves out; "null" without.
EMSCRIPTEN_KEEPALIVE const char *webLegend(void)
{
    if (!view.legend) return "null";
    const legendContent c = legendFor(view);
    auto str = [](const std::string &s) { return "\"" + s + "\""; };
    text = "{\"title\":" + str(c.title) + ",\"whose\":" + str(c.whose) + ",\"places\":[";
    for (std::size_t i = 0; i < c.places.size(); ++i) {
        const legendPlace &p = c.places[i];
        bool clipped = false;
        for (const auto &row : c.rows) clipped = clipped || row[i].clipped;
        text += std::string(i ? "," : "") + "{\"where\":" + str(p.where) + ",\"D\":" + str(legendFactorText(p.factor)) +
                ",\"daylight\":" + str(c.colourModel == LEGEND_SPECTRAL ? legendTemperature(p.factor) : "") +
                ",\"brightness\":" + str(c.searchlight ? legendBrightnessText(p.brightness, clipped) : "") + "}";
    }
    text += "],\"rows\":[";
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        text += r ? ",[" : "[";
        for (std::size_t i = 0; i < c.rows[r].size(); ++i) {
            const legendSwatch &w = c.rows[r][i];
            char colour[8];
            auto level = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", level(w.rgba[0]), level(w.rgba[1]), level(w.rgba[2]));
            text += std::string(i ? "," : "") + "{\"colour\":\"" + colour + "\",\"outside\":" +
                    (w.outsideBand ? "true" : "false") + "}";
        }
        text += "]";
    }
    text += "],\"more\":" + str(c.moreMaterials > 0 ? legendMoreText(c.moreMaterials) : "") +
            ",\"formula\":" + str(c.formula) + ",\"theta\":" + str(c.formula.empty() ? "" : legendThetaLine) + "}";
    return text.c_str();
}

// The view as a scene file's text, for Save Scene.
EMSCRIPTEN_KEEPALIVE const char *webSceneText(void)
{
    Scene scene = sceneStart();
    scene.view = view;
    text = sceneText(scene, "quarvel.qsr");
    return text.c_str();
}

// The record's fields the page's controls show and set.
EMSCRIPTEN_KEEPALIVE double webGet(const char *field)
{
    const std::string f(field);
    if (f == "speed") return view.restFrame == VIEW_OBJECT_AT_REST ? -view.speed : view.speed;
    if (f == "time") return view.localTime;
    if (f == "frame") return view.restFrame == VIEW_OBJECT_AT_REST ? 1 : 0;
    if (f == "object") return view.object == VIEW_MODEL && modelIsOpen() ? 2 : view.object == VIEW_SPHERE ? 1 : 0;
    if (f == "detail") return view.detail;
    if (f == "effects") return view.effects;
    if (f == "fog") return view.fog;
    if (f == "texture") return view.texture;
    if (f == "loop") return view.loop;
    if (f == "readout") return view.readout;
    if (f == "legend") return view.legend;
    if (f == "compare") return view.compare;
    if (f == "clocks") return view.clocks;
    if (f == "restShape") return view.restShape;
    if (f == "gamma") return 1.0 / std::sqrt(1.0 - view.speed * view.speed);
    return 0.0;
}
EMSCRIPTEN_KEEPALIVE void webSetTime(double t) { view.localTime = t; }

// The effect switches of effects/'s table, for the page to list.
EMSCRIPTEN_KEEPALIVE int webEffectCount(void) { return int(effectSwitchCount); }
EMSCRIPTEN_KEEPALIVE const char *webEffectLabel(int i)
{
    text.clear();
    for (const char *c = effectSwitches[i].menuLabel; *c; ++c)
        if (*c != '~') text += *c;
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char *webEffectOption(int i) { return effectSwitches[i].option; }
EMSCRIPTEN_KEEPALIVE unsigned webEffectBit(int i) { return effectSwitches[i].bit; }

} // extern "C"
