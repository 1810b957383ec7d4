// The shipped lessons: every one opens; every number their texts state is
// one the physics gives, computed here afresh from events and light rays
// (a boost of coordinates, light-cone crossings found by bisection), not
// from the program's formulas; every step's scene, drawn by quarvel-render
// on real Mesa, shows its object; and bad lesson files are refused with one
// message each.
#include "lesson.h"

#include "../render/picture.h"  // runProgram, readPng

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <algorithm>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const std::string kLessons = QUARVEL_SOURCE_DATA_DIR "/lessons";
const std::string kData = QUARVEL_SOURCE_DATA_DIR;
const std::string kExe = QUARVEL_RENDER_EXE;

// --- Physics from events -------------------------------------------------------

// An event (ct, z) of a frame moving at `beta` along z, in the observer's
// frame: the Lorentz boost of its coordinates.
struct Event {
    double t, z;
};
Event toObserver(double beta, Event own)
{
    const double g = 1.0 / std::sqrt((1.0 - beta) * (1.0 + beta));
    return {g * (own.t + beta * own.z), g * (own.z + beta * own.t)};
}

// gamma: the observer's time between two ticks of the moving clock at its
// origin one unit of its own time apart.
double gammaOf(double beta) { return toObserver(beta, {1, 0}).t - toObserver(beta, {0, 0}).t; }

// Where the point of the moving frame at its own z sits at the observer's
// time t: its own time found by bisection so that the observer's time is t.
double positionAt(double beta, double ownZ, double t)
{
    double lo = -1e7, hi = 1e7;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (toObserver(beta, {mid, ownZ}).t < t ? lo : hi) = mid;
    }
    return toObserver(beta, {0.5 * (lo + hi), ownZ}).z;
}

// How far the moving frame's clock at its own z = d lags behind its clock
// at 0, both read at one time (0) of the observer's: its own time there.
double clockLag(double beta, double d)
{
    double lo = -1e7, hi = 1e7;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (toObserver(beta, {mid, d}).t < 0 ? lo : hi) = mid;
    }
    return -0.5 * (lo + hi);
}

// A length of the moving frame measured at one time of the observer's.
double measuredLength(double beta, double rest) { return positionAt(beta, rest, 0) - positionAt(beta, 0, 0); }

// The time `t` (found by bisection) at which light from the event crosses
// the observer at `eye` (x, z); the source's point is (0, z(t)).
double arrival(double t, double z, double eyeX, double eyeZ) { return t + std::hypot(eyeX, eyeZ - z); }

// When the light sent at observer time `t` by the moving origin reaches the
// eye far away in the direction `angle` (degrees, from the motion) as seen
// from the source at t = 0.
double arrivalFar(double beta, double angleDeg, double t)
{
    const double R = 1e6, a = angleDeg * M_PI / 180;
    return arrival(t, beta * t, R * std::sin(a), R * std::cos(a));
}

// D: the source's own time between two ticks over the time between their
// arrivals at the eye.
double dopplerOf(double beta, double angleDeg)
{
    const double h = 1e-3;  // of the source's own time
    const Event a = toObserver(beta, {-h, 0}), b = toObserver(beta, {h, 0});
    return 2 * h / (arrivalFar(beta, angleDeg, b.t) - arrivalFar(beta, angleDeg, a.t));
}

// The length of the image of a moving rod along the line of sight, for an
// eye on the axis ahead (angle 0) or behind (180): where each end was when
// the light that reaches the eye at one moment left it.
double seenLength(double beta, double rest, double angleDeg)
{
    const double eyeZ = angleDeg < 90 ? 1e4 : -1e4, seenAt = 0;
    auto seenEnd = [&](double ownZ) {
        double lo = -1e6, hi = seenAt;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (arrival(mid, positionAt(beta, ownZ, mid), 0, eyeZ) < seenAt ? lo : hi) = mid;
        }
        return positionAt(beta, ownZ, 0.5 * (lo + hi));
    };
    return std::fabs(seenEnd(rest) - seenEnd(0));
}

// --- The light of a lit surface, integrated ----------------------------------------

// The CIE 1931 observer (colord's table: xbar, ybar, zbar from 360 nm in 5 nm
// steps) and the three basis reflectances the build made of it, as the
// generated tables list them (every 10 nm), read here and integrated afresh.
struct Spectra {
    double startNm = 0, stepNm = 0;
    std::vector<double> cmf[3];
    std::vector<double> basisNm, basis[3];
};

const Spectra &spectra()
{
    static const Spectra s = [] {
        Spectra r;
        std::ifstream in(QUARVEL_CIE_OBSERVER);
        std::string line;
        double endNm = 0;
        int row = -1;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            std::string key;
            l >> key;
            if (key == "SPECTRAL_START_NM") l >> r.startNm;
            else if (key == "SPECTRAL_END_NM") l >> endNm;
            else if (key == "BEGIN_DATA") row = 0;
            else if (key == "END_DATA") row = -1;
            else if (row >= 0 && row < 3) {
                std::istringstream all(line);
                for (double v; all >> v;) r.cmf[row].push_back(v);
                ++row;
            }
        }
        r.stepNm = (endNm - r.startNm) / double(r.cmf[1].size() - 1);
        std::ifstream tables(QUARVEL_SPECTRAL_TABLES);
        const std::regex basisLine(R"(^//\s+([0-9.]+) nm\s+([0-9.]+) ([0-9.]+) ([0-9.]+))");
        std::smatch m;
        while (std::getline(tables, line))
            if (std::regex_search(line, m, basisLine)) {
                r.basisNm.push_back(std::stod(m[1]));
                for (int j = 0; j < 3; ++j) r.basis[j].push_back(std::stod(m[2 + j]));
            }
        return r;
    }();
    return s;
}

// Reflectance of the linear colour rgb at a wavelength: the basis
// interpolated, held at its end values beyond the table.
double reflectance(const double *rgb, double nm)
{
    const Spectra &s = spectra();
    const std::vector<double> &at = s.basisNm;
    nm = std::clamp(nm, at.front(), at.back());
    std::size_t i = std::min<std::size_t>(std::size_t(std::upper_bound(at.begin(), at.end(), nm) - at.begin()), at.size() - 1);
    if (i == 0) i = 1;
    const double w = (nm - at[i - 1]) / (at[i] - at[i - 1]);
    double r = 0;
    for (int j = 0; j < 3; ++j) r += rgb[j] * (s.basis[j][i - 1] + w * (s.basis[j][i] - s.basis[j][i - 1]));
    return r;
}

double planck(double nm, double kelvin) { return std::pow(nm, -5.0) / std::expm1(1.438776877e7 / (nm * kelvin)); }

// White-balanced luminance of what reaches the eye from the surface of
// display colour `display` lit by a 6500 K black body in its own frame,
// seen at factor D: D^5 I(lambda D), that is the reflectance at lambda D
// under a black body at D x 6500 K.
double seenLuminance(const double *display, double D)
{
    const Spectra &s = spectra();
    double rgb[3];
    for (int j = 0; j < 3; ++j)
        rgb[j] = display[j] <= 0.04045 ? display[j] / 12.92 : std::pow((display[j] + 0.055) / 1.055, 2.4);
    const double toRgb[3][3] = {{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};
    double seen[3] = {0, 0, 0}, white[3] = {0, 0, 0};
    for (std::size_t k = 0; k < s.cmf[1].size(); ++k) {
        const double nm = s.startNm + double(k) * s.stepNm, light = planck(nm, D * 6500), day = planck(nm, 6500);
        const double r = reflectance(rgb, nm * D);
        for (int i = 0; i < 3; ++i) {
            double w = 0;
            for (int j = 0; j < 3; ++j) w += toRgb[i][j] * s.cmf[j][k];
            seen[i] += w * light * r;
            white[i] += w * day;
        }
    }
    return 0.2126 * seen[0] / white[0] + 0.7152 * seen[1] / white[1] + 0.0722 * seen[2] / white[2];
}

// The velocity in the observer's frame of a point that moves at `plus` along
// z in a frame moving at `beta`: two of its events, one unit of that
// frame's time apart, boosted.
double addedSpeed(double beta, double plus)
{
    const Event a = toObserver(beta, {0, 0}), b = toObserver(beta, {1, plus});
    return (b.z - a.z) / (b.t - a.t);
}

// A rigid body accelerating from rest, its reference point at proper
// acceleration a: the reference's event at its proper time tau, and the
// body's point `d` ahead of it in the reference's frame of that moment
// (along that frame's own axis, whose direction is (sinh, cosh) of the
// rapidity in (ct, z)). Its clock and its acceleration are then measured
// along the curve so made, by differences.
Event rigidPoint(double a, double d, double tau)
{
    const double th = a * tau;
    return {std::sinh(th) / a + d * std::sinh(th), (std::cosh(th) - 1) / a + d * std::cosh(th)};
}
// Its own time per unit of the reference's.
double rigidClockRate(double a, double d)
{
    const double h = 1e-4, tau = 3.0;
    const Event p = rigidPoint(a, d, tau - h), q = rigidPoint(a, d, tau + h);
    const double dt = q.t - p.t, dz = q.z - p.z;
    return std::sqrt(std::fmax(0.0, dt * dt - dz * dz)) / (2 * h);
}
// Its proper acceleration: the change of its velocity's rapidity per unit
// of its own time.
double rigidAcceleration(double a, double d)
{
    const double h = 1e-4, tau = 3.0;
    auto rapidity = [&](double at) {
        const Event p = rigidPoint(a, d, at - h), q = rigidPoint(a, d, at + h);
        return std::atanh((q.z - p.z) / (q.t - p.t));
    };
    const double own = rigidClockRate(a, d);
    return (rapidity(tau + h) - rapidity(tau - h)) / (2 * h * own);
}
// How far behind the reference the rigid body's points can reach: where
// the curve so made stops running forwards in time (its clock stands still
// there, and beyond it would run backwards).
double rigidHorizon(double a)
{
    auto forwards = [&](double d) { return rigidPoint(a, d, 3.0 + 1e-4).t > rigidPoint(a, d, 3.0 - 1e-4).t; };
    double lo = -1e4, hi = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (forwards(mid) ? hi : lo) = mid;
    }
    return -0.5 * (lo + hi);
}

// The physics of one claim of a lesson.
double claimed(const json &c, const Scene &scene)
{
    const std::string is = c.at("is");
    if (is == "speed") return std::fabs(scene.view.speed);
    const double beta = c.value("speed", 0.0), angle = c.value("angle", 0.0);
    if (is == "gamma") return gammaOf(beta);
    if (is == "rate") return 1.0 / gammaOf(beta);
    if (is == "length") return measuredLength(beta, c.at("rest"));
    if (is == "seenLength") return seenLength(beta, c.at("rest"), angle);
    if (is == "doppler") return dopplerOf(beta, angle);
    if (is == "lag") return clockLag(beta, c.at("distance"));
    if (is == "brightness") return std::pow(dopplerOf(beta, angle), 3);
    if (is == "spectralBrightness") {
        const json &c3 = c.at("colour");
        const double display[3] = {c3.at(0), c3.at(1), c3.at(2)};
        return seenLuminance(display, dopplerOf(beta, angle)) / seenLuminance(display, 1.0);
    }
    if (is == "addedSpeed") return addedSpeed(beta, c.at("plus"));
    if (is == "bornAcceleration") return rigidAcceleration(c.at("acceleration"), c.at("position"));
    if (is == "bornClockRate") return rigidClockRate(c.at("acceleration"), c.at("position"));
    if (is == "horizon") return rigidHorizon(c.at("acceleration"));
    ADD_FAILURE() << "unknown kind of number \"" << is << "\"";
    return NAN;
}

std::vector<std::string> shippedLessons()
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(kLessons))
        if (e.path().extension() == ".lesson") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Lessons, EveryShippedLessonOpensWithItsSteps)
{
    std::vector<std::string> errors;
    const std::vector<Lesson> lessons = lessonReadFolder(kLessons, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_GE(lessons.size(), 8u);
    EXPECT_EQ(lessons.size(), shippedLessons().size());
    for (const Lesson &l : lessons) {
        EXPECT_GE(l.steps.size(), 2u) << l.path;
        for (const LessonStep &s : l.steps) EXPECT_NE(s.explain, s.predict) << l.path;
    }
}

TEST(Lessons, EveryNumberInTheTextsIsOneThePhysicsGives)
{
    const std::regex numberPattern(R"((^|[^0-9.])([0-9]+(\.[0-9]+)?))");
    int checked = 0;
    for (const std::string &path : shippedLessons()) {
        Lesson lesson;
        std::string error;
        ASSERT_TRUE(lessonRead(path, lesson, error)) << error;
        const json j = json::parse(std::ifstream(path));
        for (std::size_t i = 0; i < lesson.steps.size(); ++i) {
            SCOPED_TRACE(path + " step " + std::to_string(i + 1));
            const json claims = j["steps"][i].value("numbers", json::array());
            std::set<std::string> listed;
            for (const json &c : claims) {
                const std::string says = c.at("says");
                listed.insert(says);
                if (c.at("is") == "given") continue;
                const std::size_t point = says.find('.');
                const int decimals = point == std::string::npos ? 0 : int(says.size() - point - 1);
                Scene scene;
                ASSERT_TRUE(lessonReadStep(lesson, i, scene, error)) << error;
                const double value = claimed(c, scene);
                EXPECT_LE(std::fabs(value - std::stod(says)), 0.5 * std::pow(10.0, -decimals) + 1e-9)
                    << c.dump() << " is " << value;
                ++checked;
            }
            // Every number the student reads is one of the claims.
            const std::string text = lesson.steps[i].predict + " " + lesson.steps[i].explain;
            for (auto m = std::sregex_iterator(text.begin(), text.end(), numberPattern); m != std::sregex_iterator(); ++m)
                EXPECT_TRUE(listed.count((*m)[2])) << "the number " << (*m)[2] << " is not listed in \"numbers\"";
        }
    }
    EXPECT_GE(checked, 30);
}

TEST(Lessons, TheIndependentPhysicsAgreesWithTheTextbook)
{
    // A check of the checker on the cases every textbook gives.
    EXPECT_NEAR(gammaOf(0.6), 1.25, 1e-9);
    EXPECT_NEAR(measuredLength(0.6, 25), 20, 1e-6);
    EXPECT_NEAR(dopplerOf(0.6, 0), 2.0, 1e-5);
    EXPECT_NEAR(dopplerOf(0.6, 180), 0.5, 1e-5);
    EXPECT_NEAR(dopplerOf(0.6, 90), 0.8, 1e-5);
    EXPECT_NEAR(seenLength(0.6, 25, 0), 50, 1e-4);
    EXPECT_NEAR(seenLength(0.6, 25, 180), 12.5, 1e-4);
    EXPECT_NEAR(clockLag(0.6, 10), 6, 1e-6);
    // A grey surface seen at D is a black body at D x 6500 K: the ratio of
    // the two black bodies' luminances, whatever the grey.
    const double grey[3] = {0.5, 0.5, 0.5}, white[3] = {1, 1, 1};
    EXPECT_NEAR(seenLuminance(grey, 2.0) / seenLuminance(grey, 1.0), seenLuminance(white, 2.0) / seenLuminance(white, 1.0),
                1e-9);
    EXPECT_NEAR(seenLuminance(white, 1.0), 1.0, 2e-3) << "the basis adds up to a flat white";
    EXPECT_NEAR(addedSpeed(0.5, 0.5), 0.8, 1e-12);
    EXPECT_NEAR(addedSpeed(0.9, -0.9), 0.0, 1e-12);
    // Rindler's observers: a / (1 + a d), clocks at 1 + a d, the horizon at 1/a.
    EXPECT_NEAR(rigidAcceleration(0.1, 0), 0.1, 1e-6);
    EXPECT_NEAR(rigidAcceleration(0.1, 5), 0.1 / 1.5, 1e-6);
    EXPECT_NEAR(rigidClockRate(0.1, -5), 0.5, 1e-6);
    EXPECT_NEAR(rigidHorizon(0.1), 10, 1e-4);
}

// --- Pictures of the steps ----------------------------------------------------------

class LessonPictures : public testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "quarvel-lessons-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    Picture render(const std::string &name, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--data-dir", kData, "--size", "160x120", "-o", dir_ + "/" + name});
        RunResult r = runProgram(kExe, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return readPng(dir_ + "/" + name);
    }
    // The step's scene without the numbers over it, written beside the
    // test's pictures (the model named absolutely).
    std::string bareScene(const LessonStep &step)
    {
        json j = json::parse(std::ifstream(step.scenePath));
        j["readout"] = false;
        j["legend"] = false;
        j["clocks"] = false;
        if (j.contains("model")) j["model"] = (fs::path(step.scenePath).parent_path() / std::string(j["model"])).string();
        const std::string path = dir_ + "/" + fs::path(step.scenePath).filename().string();
        std::ofstream(path) << j.dump();
        return path;
    }
    std::string dir_;
};

TEST_F(LessonPictures, EveryStepShowsItsObject)
{
    std::vector<std::string> errors;
    for (const Lesson &lesson : lessonReadFolder(kLessons, errors))
        for (std::size_t i = 0; i < lesson.steps.size(); ++i) {
            const LessonStep &step = lesson.steps[i];
            SCOPED_TRACE(step.scenePath);
            Scene scene;
            std::string error;
            ASSERT_TRUE(lessonReadStep(lesson, i, scene, error)) << error;
            const Picture p = render("step.png", {"--scene", step.scenePath});
            ASSERT_FALSE(p.empty());
            // The object is in the picture: another object in its place
            // changes a good part of it.
            const bool lattice = scene.view.object == VIEW_LATTICE;
            const Picture other = render("other.png", {"--scene", step.scenePath, "--object", lattice ? "sphere" : "lattice"});
            std::size_t changed = 0, white = 0, dark = 0, n = std::size_t(p.width) * p.height;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const Rgb a = p.at(x, y), b = other.at(x, y);
                    changed += a.r != b.r || a.g != b.g || a.b != b.b;
                    white += std::min({a.r, a.g, a.b}) > 240;
                    dark += std::max({a.r, a.g, a.b}) < 8;
                }
            EXPECT_GT(changed, n / 200) << "the object is not in view";
            EXPECT_LT(white, n * 9 / 10) << "all white";
            EXPECT_LT(dark, n * 99 / 100) << "blank";
        }
    EXPECT_TRUE(errors.empty());
}

// --- What each step says is seen, in its own picture ------------------------------

// One statement of a step about what the picture shows. Colour claims look
// at the pixels whose colour at rest (the same picture without the colour
// shift, so the same geometry) has the hue `restHue` (within 25 degrees,
// saturated): their mean hue in the step's picture must fall between `lo`
// and `hi` (degrees; a red just below 360 counts as negative), or, for
// Darker, their mean value falls below 0.6 of that at rest (Brighter: above
// 1.05, the screen's white limiting it). Outline: the object's width over
// its height on the screen lies between `lo` and `hi`; ObjectHue: the mean
// hue of the object's pixels that have one (the colour shift and the
// searchlight together leave no picture in the colours at rest). Sizes compare the object's
// width on the screen with that in step `other` of the same lesson.
enum class Sight { HueBecomes, ObjectHue, Darker, Brighter, Narrower, Wider, Outline, SeeThrough, MovingGroundVioletAndRed, ObjectUnchanged };
struct SightClaim {
    const char *lesson;
    int step;
    Sight sight;
    double restHue, lo, hi;
    int other;
    const char *says;
};
const SightClaim kSightClaims[] = {
    {"01-contraction-is-not-seen", 1, Sight::SeeThrough, 0, 0, 0, 0, "you see through it"},
    {"01-contraction-is-not-seen", 2, Sight::Wider, 0, 0, 0, 3, "it does not look squashed"},
    {"01-contraction-is-not-seen", 3, Sight::Narrower, 0, 0, 0, 1, "a flat box"},
    {"02-sphere-stays-round", 1, Sight::Outline, 0, 0.95, 1.05, 0, "a round outline"},
    {"02-sphere-stays-round", 2, Sight::Outline, 0, 0.95, 1.05, 0, "a circle"},
    {"02-sphere-stays-round", 3, Sight::Outline, 0, 0.3, 0.6, 0, "an ellipse 8.72 units long and 20 across"},
    {"03-seen-or-measured", 2, Sight::Narrower, 0, 0, 0, 1, "its front face looks smaller on the screen than a moment ago"},
    {"04-doppler-colours", 1, Sight::HueBecomes, 120, 240, 300, 0, "the green bars turn violet"},
    {"04-doppler-colours", 1, Sight::HueBecomes, 30, 38, 75, 0, "the orange ones paler and yellower"},
    {"04-doppler-colours", 1, Sight::Darker, 223, 0, 0, 0, "the blue ones go dark"},
    {"04-doppler-colours", 2, Sight::HueBecomes, 120, -30, 25, 0, "the green bars turn a dull red"},
    {"04-doppler-colours", 2, Sight::HueBecomes, 223, 25, 60, 0, "the blue ones a pale cream"},
    {"04-doppler-colours", 2, Sight::Darker, 30, 0, 0, 0, "the orange ones a dark red-brown"},
    {"04-doppler-colours", 3, Sight::HueBecomes, 223, 15, 50, 0, "the blue bars turn a pale orange"},
    {"04-doppler-colours", 3, Sight::Darker, 120, 0, 0, 0, "the green ones go dark brown"},
    {"04-doppler-colours", 3, Sight::Darker, 30, 0, 0, 0, "and the orange ones"},
    {"04-doppler-colours", 2, Sight::HueBecomes, 30, -20, 25, 0, "a dark red-brown"},
    {"05-searchlight", 1, Sight::Brighter, 0, 0, 0, 0, "brighter"},
    {"05-searchlight", 1, Sight::ObjectHue, 0, 180, 250, 0, "and a pale blue-white"},
    {"05-searchlight", 2, Sight::Darker, 0, 0, 0, 0, "dimmer, nearly black"},
    {"07-who-moves", 2, Sight::MovingGroundVioletAndRed, 0, 0, 0, 0, "violet where it comes, dark red where it goes"},
    {"08-train-and-platform", 2, Sight::Narrower, 0, 0, 0, 1, "the platform measures the train 15 units long"},
    {"08-train-and-platform", 3, Sight::MovingGroundVioletAndRed, 0, 0, 0, 0, "violet on one side, dark red on the other"},
    {"08-train-and-platform", 3, Sight::ObjectUnchanged, 0, 0, 0, 0, "the train keeps its red"},
    {"08-train-and-platform", 4, Sight::Narrower, 0, 0, 0, 1, "on the screen it is shorter than at rest"},
    {"08-train-and-platform", 4, Sight::HueBecomes, 0, 15, 50, 0, "its red has turned a pale brown"},
};

class SightOfSteps : public LessonPictures, public testing::WithParamInterface<SightClaim> {
protected:
    Picture step(const LessonStep &s, std::vector<std::string> extra = {})
    {
        extra.insert(extra.begin(), {"--scene", bareScene(s)});
        return render("sight.png", extra);
    }
};

bool isGround(const Rgb &c)
{
    const Hsv h = toHsv(c);
    return h.h > 90 && h.h < 150 && h.s > 0.5;
}
bool isObject(const Rgb &c) { return std::max({c.r, c.g, c.b}) > 20 && !isGround(c); }
double signedHue(double h) { return h > 300 ? h - 360 : h; }

struct Extent {
    int left = 1 << 30, right = -1;
    std::size_t pixels = 0;
    int width() const { return right - left + 1; }
};
Extent objectExtent(const Picture &p)
{
    Extent e;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (isObject(p.at(x, y))) e.left = std::min(e.left, x), e.right = std::max(e.right, x), ++e.pixels;
    return e;
}

TEST_P(SightOfSteps, HoldsInTheStepsOwnPicture)
{
    std::vector<std::string> errors;
    const std::vector<Lesson> lessons = lessonReadFolder(kLessons, errors);
    const SightClaim &c = GetParam();
    {
        SCOPED_TRACE(std::string(c.lesson) + " step " + std::to_string(c.step) + ": \"" + c.says + "\"");
        const auto lesson = std::find_if(lessons.begin(), lessons.end(), [&](const Lesson &l) {
            return fs::path(l.path).stem() == c.lesson;
        });
        ASSERT_NE(lesson, lessons.end());
        const LessonStep &s = lesson->steps.at(std::size_t(c.step - 1));
        const Picture seen = step(s);
        ASSERT_FALSE(seen.empty());
        if (c.sight == Sight::Narrower || c.sight == Sight::Wider) {
            const Extent here = objectExtent(seen), there = objectExtent(step(lesson->steps.at(std::size_t(c.other - 1))));
            ASSERT_GT(here.pixels, 50u);
            if (c.sight == Sight::Narrower) EXPECT_LT(here.width(), 0.85 * there.width()) << here.width() << " px against " << there.width();
            else EXPECT_GT(here.width(), 1.15 * there.width()) << here.width() << " px against " << there.width();
            return;
        }
        if (c.sight == Sight::ObjectHue) {
            double hue = 0;
            std::size_t n = 0;
            for (int y = 0; y < seen.height; ++y)
                for (int x = 0; x < seen.width; ++x) {
                    const Hsv h = toHsv(seen.at(x, y));
                    if (isObject(seen.at(x, y)) && h.s > 0.04) hue += signedHue(h.h), ++n;
                }
            ASSERT_GT(n, 30u);
            EXPECT_GE(hue / double(n), c.lo);
            EXPECT_LE(hue / double(n), c.hi);
            return;
        }
        if (c.sight == Sight::Outline) {
            const Extent e = objectExtent(seen);
            int top = seen.height, bottom = -1;
            for (int y = 0; y < seen.height; ++y)
                for (int x = 0; x < seen.width; ++x)
                    if (isObject(seen.at(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
            ASSERT_GT(e.pixels, 50u);
            const double aspect = double(e.width()) / double(bottom - top + 1);
            EXPECT_GE(aspect, c.lo);
            EXPECT_LE(aspect, c.hi);
            return;
        }
        if (c.sight == Sight::SeeThrough) {
            const Extent e = objectExtent(seen);
            std::size_t covered = 0, box = 0;
            for (int y = 0; y < seen.height; ++y)
                for (int x = e.left; x <= e.right; ++x) {
                    const bool in = isObject(seen.at(x, y));
                    covered += in;
                    box += in || (y > 0 && y + 1 < seen.height);
                }
            EXPECT_LT(double(covered) / double(box), 0.5) << "the rods cover most of the cube's outline";
            return;
        }
        if (c.sight == Sight::Brighter || (c.sight == Sight::Darker && c.restHue == 0)) {
            // Against the same surface at rest: the object's mean value.
            const Picture rest = step(s, {"--speed", "0"});
            auto meanValue = [](const Picture &p) {
                double v = 0;
                std::size_t n = 0;
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x)
                        if (!isGround(p.at(x, y))) v += toHsv(p.at(x, y)).v, n += std::max({p.at(x, y).r, p.at(x, y).g, p.at(x, y).b}) > 20;
                return v / double(std::max<std::size_t>(n, 1));
            };
            const double here = meanValue(seen), atRest = meanValue(rest);
            if (c.sight == Sight::Brighter) EXPECT_GT(here, 1.05 * atRest) << here << " against " << atRest;
            else EXPECT_LT(here, 0.6 * atRest) << here << " against " << atRest;
            return;
        }
        // The same geometry in the colours at rest.
        const Picture plain = step(s, {"--no-doppler"});
        ASSERT_EQ(plain.rgb.size(), seen.rgb.size());
        if (c.sight == Sight::ObjectUnchanged) {
            std::size_t object = 0, changed = 0;
            for (int y = 0; y < seen.height; ++y)
                for (int x = 0; x < seen.width; ++x)
                    if (isObject(plain.at(x, y))) {
                        ++object;
                        const Rgb a = seen.at(x, y), b = plain.at(x, y);
                        changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 3;
                    }
            ASSERT_GT(object, 50u);
            EXPECT_EQ(changed, 0u);
            return;
        }
        if (c.sight == Sight::MovingGroundVioletAndRed) {
            std::size_t ground = 0, violet = 0, red = 0;
            for (int y = 0; y < seen.height; ++y)
                for (int x = 0; x < seen.width; ++x)
                    if (isGround(plain.at(x, y))) {
                        ++ground;
                        const Hsv h = toHsv(seen.at(x, y));
                        if (h.v < 0.04) continue;
                        violet += h.h > 240 && h.h < 330;
                        red += signedHue(h.h) > -30 && signedHue(h.h) < 20;
                    }
            ASSERT_GT(ground, 500u);
            EXPECT_GT(violet, ground / 10) << "violet " << violet << " of " << ground;
            EXPECT_GT(red, ground / 10) << "red " << red << " of " << ground;
            return;
        }
        double hue = 0, value = 0, restValue = 0;
        std::size_t n = 0;
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x) {
                const Hsv r = toHsv(plain.at(x, y));
                if (r.s < 0.3 || r.v < 0.1 || hueDistance(r.h, c.restHue) > 25 || isGround(seen.at(x, y)) == isGround(plain.at(x, y)) && isGround(plain.at(x, y)) && seen.at(x, y).g == plain.at(x, y).g)
                    continue;
                const Hsv h = toHsv(seen.at(x, y));
                value += h.v, restValue += r.v, ++n;
                if (h.v > 0.05) hue += signedHue(h.h);
            }
        ASSERT_GT(n, 30u) << "no pixels of that colour at rest";
        if (c.sight == Sight::Darker) {
            EXPECT_LT(value, 0.6 * restValue) << value / double(n) << " against " << restValue / double(n);
        } else {
            const double mean = hue / double(n);
            EXPECT_GE(mean, c.lo);
            EXPECT_LE(mean, c.hi);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lesson, SightOfSteps, testing::ValuesIn(kSightClaims), [](const auto &info) {
    std::string name = std::string(info.param.lesson).substr(0, 2) + "_" + std::to_string(info.param.step) + "_" +
                       std::to_string(info.index);
    return name;
});

// --- What each step says of the motion: turned shapes, clocks' rates ---------------

// Statements that something looks turned, or that clocks run slow or fast,
// checked in the step's own picture through quarvel-render's probe: for
// object pixels of the picture, the point drawn there (its rest position,
// which names it, where it is seen, and its own clock). A clock's rate is
// its reading at two stepped times (--time, never a running clock), fitted
// over the points near it. Expectations come from the physics above.
//   LooksTurned: the seen direction of each point, u = z/x along the line of
//     sight x, is fitted as an affine function a z' + b x of its rest place;
//     the turn is atan(-b / a) and the scale sqrt(a^2 + b^2) against the
//     same fit at speed 0. A turned body keeps its scale and is turned by
//     arcsin beta (Terrell and Penrose; within a few degrees at the
//     pictures' distances); a contracted one is scaled by 1/gamma.
//   MeasuredNotTurned: without the light's delay, no turn and the scale
//     1/gamma of the contraction.
//   ClocksRunSlow: without the light's delay, a clock advances 1/gamma per
//     unit of the observer's time.
//   ClocksLagAlongMotion: at one time of the observer's, a clock `distance`
//     ahead along the motion reads the lag less (and one behind it more).
//   SeenTickRate: as seen, a clock near the line of sight ticks at D.
//   RigidClocksPart: an accelerating rigid rod's front clock reads ahead of
//     its middle's and its back's behind, and stepped in the observer's time
//     the front's runs fastest, the back's slowest.
//   SeenReadsEarlier: a clock seen shows its time when its light left, so
//     less than it reads measured at the same moment (the light's delay
//     off), and the farther from the eye the more.
//   SpinningClocksSlow: on the spinning lattice a clock at radius r runs at
//     1/gamma of its speed there, the rim's speed times r over the corners'
//     radius; at the corners 1/gamma of the rim speed, at the centre 1.
enum class Motion {
    LooksTurned, MeasuredNotTurned, ClocksRunSlow, ClocksLagAlongMotion, SeenTickRate, RigidClocksPart, SeenReadsEarlier, SpinningClocksSlow
};
struct MotionClaim {
    const char *lesson;
    int step;
    Motion motion;
    double distance; // ClocksLagAlongMotion: how far ahead the clock is
    const char *says;
};
const MotionClaim kMotionClaims[] = {
    {"01-contraction-is-not-seen", 2, Motion::LooksTurned, 0, "it does not look squashed: it looks turned"},
    {"01-contraction-is-not-seen", 3, Motion::MeasuredNotTurned, 0, "a flat box, not turned"},
    {"02-sphere-stays-round", 2, Motion::LooksTurned, 0, "the picture is the sphere turned, not squashed"},
    {"08-train-and-platform", 4, Motion::LooksTurned, 0, "a train seen turned"},
    {"06-moving-clocks", 1, Motion::ClocksRunSlow, 0, "while your clock advances 1, each of theirs advances 0.8"},
    {"06-moving-clocks", 1, Motion::ClocksLagAlongMotion, 12.5, "those at the front, 12.5 units ahead of the middle, read 7.5 less"},
    {"06-moving-clocks", 2, Motion::SeenTickRate, 0, "you see them tick at D = 2 times your rate"},
    {"06-moving-clocks", 3, Motion::SeenTickRate, 0, "you see them tick at D = 0.5 times your rate"},
    {"06-moving-clocks", 3, Motion::ClocksRunSlow, 0, "measured they run at 0.8 of it"},
    {"09-accelerating-rod", 1, Motion::RigidClocksPart, 0, "the front's is ahead, the back's behind, and the front's runs fastest"},
    {"09-accelerating-rod", 2, Motion::SeenReadsEarlier, 0, "each clock is read where its light left it: the far ones earlier"},
    {"10-rolling-wheel", 3, Motion::SpinningClocksSlow, 0, "they run slow, at 0.44 of the centre's rate"},
};

// A point of the moving frame that the probe found at a pixel.
struct ProbeHit {
    double time;
    double rest[3], seen[3];
    double properTime;
};

// Which object pixels to probe: spread over the object, those nearest the
// middle of the picture (the line of sight), or half those nearest and half
// those farthest from the middle of the object's image.
enum class Pixels { Spread, NearSightLine, FarAndNearObjectMiddle };

// Least squares: the coefficients c minimising the sum of (rows[i] . c - values[i])^2.
std::vector<double> leastSquares(const std::vector<std::vector<double>> &rows, const std::vector<double> &values)
{
    const std::size_t n = rows.at(0).size();
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) a[i][j] += rows[r][i] * rows[r][j];
            a[i][n] += rows[r][i] * values[r];
        }
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (std::size_t r = 0; r < n; ++r)
            if (r != c) {
                const double f = a[r][c] / a[c][c];
                for (std::size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
            }
    }
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = a[i][n] / a[i][i];
    return x;
}

class MotionOfSteps : public LessonPictures, public testing::WithParamInterface<MotionClaim> {
protected:
    // The moving frame's points at up to `most` object pixels (64 at the
    // most) of the step's picture at local time `time`. Each probe draws
    // the picture again: a clock's fit needs fewer than the shape's.
    std::vector<ProbeHit> probe(const LessonStep &s, double time, Pixels which, std::vector<std::string> extra = {},
                                const char *size = "160x120", std::size_t most = 40)
    {
        char t[32];
        std::snprintf(t, sizeof t, "%.17g", time);
        extra.insert(extra.begin(), {"--scene", bareScene(s), "--time", t, "--size", size});
        const Picture p = render("motion.png", extra);
        std::vector<std::pair<int, int>> pixels;
        double mx = 0, my = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (isObject(p.at(x, y))) pixels.push_back({x, y}), mx += x, my += y;
        if (pixels.empty()) return {};
        mx /= double(pixels.size()), my /= double(pixels.size());
        auto distance = [](double x, double y, std::pair<int, int> q) { return std::hypot(q.first - x, q.second - y); };
        if (which == Pixels::Spread) {
            std::vector<std::pair<int, int>> spread;
            for (std::size_t i = 0; i < pixels.size(); i += std::max<std::size_t>(1, pixels.size() / most)) spread.push_back(pixels[i]);
            pixels = spread;
        } else {
            const double cx = which == Pixels::NearSightLine ? p.width / 2.0 : mx, cy = which == Pixels::NearSightLine ? p.height / 2.0 : my;
            std::sort(pixels.begin(), pixels.end(), [&](auto a, auto b) { return distance(cx, cy, a) < distance(cx, cy, b); });
            if (which == Pixels::FarAndNearObjectMiddle && pixels.size() > most)
                std::copy(pixels.end() - most / 2, pixels.end(), pixels.begin() + most / 2);
        }
        pixels.resize(std::min(pixels.size(), most));
        std::vector<std::string> args = extra;
        args.insert(args.begin(), {"--data-dir", kData, "-o", dir_ + "/probed.png"});
        for (auto [x, y] : pixels) args.insert(args.end(), {"--probe", std::to_string(x) + "," + std::to_string(y)});
        const RunResult r = runProgram(kExe, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<ProbeHit> hits;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] != '{') continue;
            const json j = json::parse(line);
            if (!j.value("hit", false) || j.at("object") != "moving") continue;
            ProbeHit h{time, {}, {}, j.at("proper_time")};
            for (int i = 0; i < 3; ++i) h.rest[i] = j.at("rest").at(i), h.seen[i] = j.at("seen").at(i);
            hits.push_back(h);
        }
        return hits;
    }
    // The turn (degrees) and the scale of the affine fit of the seen
    // directions u = z/x against the rest places.
    static std::pair<double, double> turnAndScale(const std::vector<ProbeHit> &hits)
    {
        double mx = 0, mz = 0;
        for (const ProbeHit &h : hits) mx += h.rest[0], mz += h.rest[2];
        mx /= double(hits.size()), mz /= double(hits.size());
        std::vector<std::vector<double>> rows;
        std::vector<double> u;
        for (const ProbeHit &h : hits) {
            EXPECT_GT(h.seen[0], 0.0) << "the line of sight is along +x";
            rows.push_back({1.0, h.rest[2] - mz, h.rest[0] - mx});
            u.push_back(h.seen[2] / h.seen[0]);
        }
        const std::vector<double> c = leastSquares(rows, u);
        return {std::atan2(-c[2], c[1]) * 180 / M_PI, std::hypot(c[1], c[2])};
    }
    // Fits the readings of hits (at two times or more) near a place as
    // c0 + c1 t + (c2 + c3 t) d, d the offset `along` them from the place,
    // and where `curved` also (c4 + c5 t) d^2; gives the reading at the
    // place at time t0 and the rate there.
    static std::pair<double, double> clockAt(const std::vector<ProbeHit> &hits, const std::function<double(const ProbeHit &)> &along,
                                             double place, double half, double t0, bool curved = false)
    {
        std::vector<std::vector<double>> rows;
        std::vector<double> tau;
        for (const ProbeHit &h : hits)
            if (std::fabs(along(h) - place) < half) {
                const double d = along(h) - place;
                rows.push_back({1.0, h.time, d, h.time * d});
                if (curved) rows.back().insert(rows.back().end(), {d * d, h.time * d * d});
                tau.push_back(h.properTime);
            }
        EXPECT_GE(rows.size(), 8u) << "too few points near " << place;
        if (rows.size() < 6) return {NAN, NAN};
        const std::vector<double> c = leastSquares(rows, tau);
        return {c[0] + c[1] * t0, c[1]};
    }
};

TEST_P(MotionOfSteps, HoldsInTheStepsOwnPicture)
{
    std::vector<std::string> errors;
    const std::vector<Lesson> lessons = lessonReadFolder(kLessons, errors);
    const MotionClaim &c = GetParam();
    SCOPED_TRACE(std::string(c.lesson) + " step " + std::to_string(c.step) + ": \"" + c.says + "\"");
    const auto lesson = std::find_if(lessons.begin(), lessons.end(), [&](const Lesson &l) { return fs::path(l.path).stem() == c.lesson; });
    ASSERT_NE(lesson, lessons.end());
    const LessonStep &s = lesson->steps.at(std::size_t(c.step - 1));
    Scene scene;
    std::string error;
    ASSERT_TRUE(lessonReadStep(*lesson, std::size_t(c.step - 1), scene, error)) << error;
    const double beta = std::fabs(scene.view.speed), t0 = scene.view.localTime, t1 = t0 + 2;
    switch (c.motion) {
    case Motion::LooksTurned:
    case Motion::MeasuredNotTurned: {
        // Larger than the other pictures: a thin object shows its depth.
        const std::vector<ProbeHit> moving = probe(s, t0, Pixels::Spread, {}, "320x240", 64),
                                    rest = probe(s, t0, Pixels::Spread, {"--speed", "0"}, "320x240", 64);
        ASSERT_GT(moving.size(), 30u);
        ASSERT_GT(rest.size(), 30u);
        const auto [turn, scale] = turnAndScale(moving);
        const double ofScale = scale / turnAndScale(rest).second, terrell = std::asin(beta) * 180 / M_PI;
        std::printf("%s step %d: turned %.1f degrees (arcsin beta %.1f), scale %.3f (1/gamma %.3f)\n", c.lesson, c.step, turn,
                    terrell, ofScale, 1 / gammaOf(beta));
        if (c.motion == Motion::LooksTurned) {
            EXPECT_NEAR(std::fabs(turn), terrell, 4.0) << "turned by arcsin beta";
            EXPECT_GT(ofScale, 0.85) << "not squashed";
        } else {
            EXPECT_NEAR(turn, 0.0, 5.0) << "not turned";
            EXPECT_NEAR(ofScale, 1 / gammaOf(beta), 0.04) << "contracted";
        }
        return;
    }
    case Motion::ClocksRunSlow:
    case Motion::ClocksLagAlongMotion: {
        std::vector<ProbeHit> hits = probe(s, t0, Pixels::Spread, {"--no-light-delay"});
        for (const ProbeHit &h : probe(s, t1, Pixels::Spread, {"--no-light-delay"})) hits.push_back(h);
        ASSERT_GT(hits.size(), 60u);
        // Measured, a reading is c0 + c1 t + the offsets' terms.
        std::vector<std::vector<double>> rows;
        std::vector<double> tau;
        for (const ProbeHit &h : hits) rows.push_back({1.0, h.time, h.rest[0], h.rest[1], h.rest[2]}), tau.push_back(h.properTime);
        const std::vector<double> k = leastSquares(rows, tau);
        const double along = scene.view.speed > 0 ? k[4] : -k[4];
        std::printf("%s step %d: measured rate %.4f, %.4f per unit ahead\n", c.lesson, c.step, k[1], along);
        if (c.motion == Motion::ClocksRunSlow) EXPECT_NEAR(k[1], 1 / gammaOf(beta), 2e-3);
        else EXPECT_NEAR(along * c.distance, -clockLag(beta, c.distance), 0.02) << "the front reads less";
        return;
    }
    case Motion::SeenTickRate: {
        // Near the line of sight, ahead of the frame or behind it.
        const bool ahead = -scene.view.pos[2] * scene.view.speed > 0;
        std::vector<ProbeHit> hits = probe(s, t0, Pixels::NearSightLine);
        for (const ProbeHit &h : probe(s, t1, Pixels::NearSightLine)) hits.push_back(h);
        ASSERT_GT(hits.size(), 60u);
        std::vector<std::vector<double>> rows;
        std::vector<double> tau;
        for (const ProbeHit &h : hits) rows.push_back({1.0, h.time, h.rest[0], h.rest[1], h.rest[2]}), tau.push_back(h.properTime);
        const double rate = leastSquares(rows, tau)[1], D = dopplerOf(beta, ahead ? 0 : 180);
        std::printf("%s step %d: seen rate %.4f, D %.4f\n", c.lesson, c.step, rate, D);
        EXPECT_NEAR(rate, D, 0.01 * D);
        EXPECT_EQ(rate > 1, ahead) << (ahead ? "fast" : "slow");
        return;
    }
    case Motion::RigidClocksPart: {
        std::vector<ProbeHit> hits = probe(s, t0, Pixels::Spread);
        for (const ProbeHit &h : probe(s, t0 + 1, Pixels::Spread)) hits.push_back(h);
        ASSERT_GT(hits.size(), 60u);
        auto along = [&](const ProbeHit &h) { return scene.view.speed >= 0 ? h.rest[2] : -h.rest[2]; };
        double back = 1e30, front = -1e30;
        for (const ProbeHit &h : hits) back = std::min(back, along(h)), front = std::max(front, along(h));
        const auto [backReads, backRate] = clockAt(hits, along, back, 4.0, t0);
        const auto [middleReads, middleRate] = clockAt(hits, along, 0.5 * (back + front), 4.0, t0);
        const auto [frontReads, frontRate] = clockAt(hits, along, front, 4.0, t0);
        std::printf("%s step %d: reads back %.3f, middle %.3f, front %.3f; rates %.3f, %.3f, %.3f\n", c.lesson, c.step, backReads,
                    middleReads, frontReads, backRate, middleRate, frontRate);
        EXPECT_GT(frontReads, middleReads + 0.5) << "the front's is ahead";
        EXPECT_LT(backReads, middleReads - 0.5) << "the back's behind";
        EXPECT_GT(frontRate, middleRate) << "the front's runs fastest";
        EXPECT_LT(backRate, middleRate) << "the back's slowest";
        return;
    }
    case Motion::SeenReadsEarlier: {
        const std::vector<ProbeHit> seen = probe(s, t0, Pixels::Spread), measured = probe(s, t0, Pixels::Spread, {"--no-light-delay"});
        ASSERT_GT(seen.size(), 30u);
        ASSERT_GT(measured.size(), 30u);
        // The measured reading at a seen point's place: a straight line
        // through the measured points within 3 units of it along the body.
        auto measuredAt = [&](const ProbeHit &p) {
            std::vector<std::vector<double>> rows;
            std::vector<double> tau;
            for (const ProbeHit &m : measured)
                if (std::fabs(m.rest[2] - p.rest[2]) < 3) rows.push_back({1.0, m.rest[2] - p.rest[2]}), tau.push_back(m.properTime);
            return rows.size() < 3 ? NAN : leastSquares(rows, tau)[0];
        };
        const ProbeHit *nearest = nullptr, *farthest = nullptr;
        auto far = [](const ProbeHit &h) { return std::hypot(h.seen[0], h.seen[1], h.seen[2]); };
        for (const ProbeHit &h : seen) {
            const double m = measuredAt(h);
            if (std::isnan(m)) continue;
            EXPECT_LT(h.properTime, m - 0.5) << "seen earlier than measured, at " << h.rest[2];
            if (!nearest || far(h) < far(*nearest)) nearest = &h;
            if (!farthest || far(h) > far(*farthest)) farthest = &h;
        }
        ASSERT_TRUE(nearest && farthest);
        const double nearBehind = measuredAt(*nearest) - nearest->properTime, farBehind = measuredAt(*farthest) - farthest->properTime;
        std::printf("%s step %d: seen behind the measured clocks by %.2f at %.1f from the eye, %.2f at %.1f\n", c.lesson, c.step,
                    nearBehind, far(*nearest), farBehind, far(*farthest));
        EXPECT_GT(farBehind, nearBehind) << "the far ones earlier";
        return;
    }
    case Motion::SpinningClocksSlow: {
        // The corners are the points farthest from the axis, the centre the
        // nearest; the rim speed is the corners' (the lattice's cube is 25
        // units on a side).
        const double rim = scene.view.rimSpeed, corner = 12.5 * std::sqrt(2.0);
        auto radius = [](const ProbeHit &h) { return std::hypot(h.rest[0], h.rest[2]); };
        std::vector<ProbeHit> hits = probe(s, t0, Pixels::FarAndNearObjectMiddle, {}, "160x120", 64);
        for (const ProbeHit &h : probe(s, t0 + 1, Pixels::FarAndNearObjectMiddle, {}, "160x120", 64)) hits.push_back(h);
        // Near the centre, where the points nearest the axis are seen (the
        // axis itself may fall between rods), the clocks keep nearly the
        // centre's time, which is the observer's.
        double inner = 0;
        std::size_t n = 0;
        for (const ProbeHit &h : hits)
            if (radius(h) < 0.5 * corner) inner += radius(h), ++n;
        ASSERT_GT(n, 20u);
        inner /= double(n);
        const double atCorner = clockAt(hits, radius, corner, 0.4, t0, true).second,
                     nearCentre = clockAt(hits, radius, inner, 1.5, t0, true).second;
        std::printf("%s step %d: the corners' clocks run at %.4f, those %.2f from the centre at %.4f\n", c.lesson, c.step, atCorner,
                    inner, nearCentre);
        EXPECT_NEAR(nearCentre, 1 / gammaOf(rim * inner / corner), 2e-3);
        EXPECT_NEAR(atCorner, 1 / gammaOf(rim), 0.01) << "the corners' against the centre's, which is 1";
        return;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Lesson, MotionOfSteps, testing::ValuesIn(kMotionClaims), [](const auto &info) {
    return std::string(info.param.lesson).substr(0, 2) + "_" + std::to_string(info.param.step) + "_" + std::to_string(info.index);
});

// --- Bad lessons -----------------------------------------------------------------

struct BadLesson {
    const char *name, *text, *field, *reason;
};
const BadLesson kBadLessons[] = {
    {"not_json", "title: x", "file", "not JSON"},
    {"no_version", R"({"title": "t", "steps": []})", "version", "must be 1"},
    {"no_title", R"({"version": 1, "steps": [{"scene": "s.qsr", "predict": "p", "explain": "e"}]})", "title", "missing"},
    {"no_steps", R"({"version": 1, "title": "t", "steps": []})", "steps", "one step or more"},
    {"step_text", R"({"version": 1, "title": "t", "steps": ["s.qsr"]})", "steps[1]", "must be an object"},
    {"no_explain", R"({"version": 1, "title": "t", "steps": [{"scene": "s.qsr", "predict": "p"}]})", "steps[1].explain", "missing"},
    {"number_scene", R"({"version": 1, "title": "t", "steps": [{"scene": 1, "predict": "p", "explain": "e"}]})", "steps[1].scene", "must be a text"},
};

class BadLessonTest : public testing::TestWithParam<BadLesson> {};

TEST_P(BadLessonTest, IsRefusedWithOneMessage)
{
    const std::string dir = (fs::temp_directory_path() / ("quarvel-bad-lesson-" + std::to_string(getpid()))).string();
    fs::create_directories(dir);
    std::ofstream(dir + "/a.lesson") << GetParam().text;
    Lesson lesson;
    lesson.title = "mark";
    std::string error;
    EXPECT_FALSE(lessonRead(dir + "/a.lesson", lesson, error));
    EXPECT_EQ(error.rfind("lesson \"" + dir + "/a.lesson\": " + GetParam().field + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(lesson.title, "mark");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Lesson, BadLessonTest, testing::ValuesIn(kBadLessons),
                         [](const auto &info) { return std::string(info.param.name); });

// The lesson opens; its step's scene is read when shown, and refused then
// with the lesson, the step and the scene's own message in one line.
TEST(Lesson, AStepWhoseSceneIsBadGivesTheScenesMessage)
{
    const std::string dir = (fs::temp_directory_path() / ("quarvel-lesson-scene-" + std::to_string(getpid()))).string();
    fs::create_directories(dir);
    std::ofstream(dir + "/s.qsr") << R"({"version": 1, "speed": 2})";
    std::ofstream(dir + "/a.lesson") << R"({"version": 1, "title": "t", "steps": [{"scene": "s.qsr", "predict": "p", "explain": "e"}]})";
    Lesson lesson;
    std::string error;
    ASSERT_TRUE(lessonRead(dir + "/a.lesson", lesson, error)) << error;
    Scene scene = sceneStart();
    scene.view.speed = 0.5;
    EXPECT_FALSE(lessonReadStep(lesson, 0, scene, error));
    EXPECT_EQ(error, "lesson \"" + dir + "/a.lesson\": steps[1].scene: scene \"" + dir +
                         "/s.qsr\": speed: 2 is out of range (from -0.98 to 0.98)");
    EXPECT_EQ(scene.view.speed, 0.5);
    fs::remove_all(dir);
}

} // namespace
