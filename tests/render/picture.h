// Helpers of the picture tests: running quarvel-render, reading its PNG, the
// colour of a pixel as hue/saturation/value, and the ray of a pixel through
// the program's camera (50 degrees vertical field of view, the view rotation
// on top), so a test can say what the scene puts on a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;   // the process's exit status, or -1 if it did not exit normally
    std::string out, err;
    double seconds = 0;  // wall-clock time of the run
};

// Runs the executable with the arguments in the folder `cwd` ("" = this
// process's); stdout and stderr are captured, stdin is /dev/null.
RunResult runProgram(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd = "");

struct Rgb {
    int r, g, b;
};

struct Hsv {
    double h;  // degrees 0..360 (0 when the colour is grey)
    double s;  // 0..1
    double v;  // 0..1
};

Hsv toHsv(Rgb c);

// Smallest difference of two hues in degrees, 0..180.
double hueDistance(double a, double b);

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows top first
    Rgb at(int x, int y) const
    {
        const std::uint8_t *p = &rgb[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    bool empty() const { return rgb.empty(); }
};

// Reads an 8-bit PNG as RGB; an empty picture if it cannot.
Picture readPng(const std::string &path);

struct Vec3 {
    double x, y, z;
};

// The program's camera: gluPerspective(50, w/h, 1, 1000) and the view
// rotation glRotated(angle, axis). The scene's translation (tarvTranslated)
// comes before the relativistic step, so rays are in observer coordinates,
// where the observer sits at the origin.
struct Camera {
    int width = 640, height = 480;
    double angleDeg = 0;
    Vec3 axis{0, 9, 0};
    // Unit direction, in observer coordinates, of the ray through the point
    // (px, py) of the picture (pixel centres at +0.5, row 0 at the top).
    Vec3 ray(double px, double py) const;
};

// Where the ray from the observer hits the plane y = planeY (ground after the
// translation), or false if it does not go down to it.
bool hitPlaneY(const Vec3 &dir, double planeY, Vec3 &hit);
