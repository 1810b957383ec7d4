// A reference model of the library, written step by step from its
// documented algorithm with the stated operand order. The tests feed the
// same calls to libtarv and to this model and compare what reaches OpenGL
// bit for bit. The worked examples are checked separately (to their
// printed precision), so the model is not the only judge.
//
// This header is compiled with the project's -ffp-contract=off like the
// library; nothing here may be reordered or fused.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cmath>

namespace ref {

struct Material {
    int face = 0;
    std::array<GLfloat, 4> rgba{0.0f, 0.0f, 0.0f, 0.0f};
};

struct Hsv {
    GLfloat h, s, v;
};

// rgbToHsv: hexcone, hue 0..6, ties as the test order says.
inline Hsv rgbToHsv(GLfloat red, GLfloat green, GLfloat blue)
{
    GLfloat x = red;
    if (green < x) x = green;
    if (blue < x) x = blue;
    GLfloat v = red;
    if (green > v) v = green;
    if (blue > v) v = blue;
    if (v == x) return {-1.0f, 0.0f, v};
    GLfloat f;
    int i;
    if (red == x) {
        f = green - blue;
        i = 3;
    } else if (green == x) {
        f = blue - red;
        i = 5;
    } else {
        f = red - green;
        i = 1;
    }
    return {(GLfloat)i - f / (v - x), (v - x) / v, v};
}

// hsvToRgb. Returns false when it writes nothing.
inline bool hsvToRgb(Hsv c, GLfloat *out)
{
    if (c.h == -1.0f) {
        out[0] = out[1] = out[2] = c.v;
        return true;
    }
    int i = (int)std::floor(c.h);
    GLfloat f = c.h - (GLfloat)i;
    if (i % 2 == 0) f = 1.0f - f;
    GLfloat m = c.v * (1.0f - c.s);
    GLfloat n = c.v * (1.0f - c.s * f);
    switch (i) {
    case 0: case 6: out[0] = c.v; out[1] = n; out[2] = m; return true;
    case 1: out[0] = n; out[1] = c.v; out[2] = m; return true;
    case 2: out[0] = m; out[1] = c.v; out[2] = n; return true;
    case 3: out[0] = m; out[1] = n; out[2] = c.v; return true;
    case 4: out[0] = n; out[1] = m; out[2] = c.v; return true;
    case 5: out[0] = c.v; out[1] = m; out[2] = n; return true;
    default: return false;
    }
}

struct Machine {
    GLdouble model[16] = {};
    GLdouble nModel[9] = {};
    GLdouble ct = 0, beta = 0;
    Material specular, amb, diff;
    int falseDoppler = 0;
    GLdouble invGamma = 0, bbM1 = 0;

    void loadIdentity()
    {
        for (int i = 0; i < 16; ++i) model[i] = i % 5 == 0 ? 1.0 : 0.0;
        for (int i = 0; i < 9; ++i) nModel[i] = i % 4 == 0 ? 1.0 : 0.0;
    }
    void setSpeed(GLdouble b)
    {
        beta = b;
        bbM1 = b * b - 1.0;
        invGamma = std::sqrt(1.0 - b * b);
    }
    void setDoppler(GLint flag) { falseDoppler = flag == 0 ? 1 : 0; }
    void material(int face, int pname, const GLfloat *c)
    {
        auto store = [&](Material &m) {
            m.face = face;
            for (int i = 0; i < 4; ++i) m.rgba[i] = c[i];
        };
        switch (pname) {
        case GL_SPECULAR: store(specular); break;
        case GL_AMBIENT: store(amb); break;
        case GL_DIFFUSE: store(diff); break;
        case GL_AMBIENT_AND_DIFFUSE: store(diff); store(amb); break;
        default: break;
        }
    }

    void multiplyModel(const GLdouble *X)
    {
        GLdouble old[16];
        for (int i = 0; i < 16; ++i) old[i] = model[i];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                model[4 * c + r] = ((old[r] * X[4 * c] + old[4 + r] * X[4 * c + 1]) +
                                    old[8 + r] * X[4 * c + 2]) + old[12 + r] * X[4 * c + 3];
    }
    void scale(GLdouble x, GLdouble y, GLdouble z)
    {
        const GLdouble X[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
        multiplyModel(X);
    }
    void translate(GLdouble x, GLdouble y, GLdouble z)
    {
        const GLdouble X[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        multiplyModel(X);
    }
    void rotate(GLdouble angle, GLdouble x, GLdouble y, GLdouble z)
    {
        GLdouble ca = std::cos(angle), sa = std::sin(angle);
        GLdouble norm = std::sqrt(x * x + y * y + z * z);
        GLdouble u[3] = {x / norm, y / norm, z / norm};
        GLdouble uuT[9], S[9], M[9];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) uuT[3 * c + r] = u[r] * u[c];
        // rows (0, -uz, uy), (uz, 0, -ux), (-uy, ux, 0); index 3c + r
        S[0] = 0; S[1] = u[2]; S[2] = -u[1];
        S[3] = -u[2]; S[4] = 0; S[5] = u[0];
        S[6] = u[1]; S[7] = -u[0]; S[8] = 0;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) {
                int k = 3 * c + r;
                M[k] = r == c ? (1.0 - uuT[k]) * ca + uuT[k] : (uuT[k] - ca * uuT[k]) + sa * S[k];
            }
        GLdouble old[9];
        for (int i = 0; i < 9; ++i) old[i] = nModel[i];
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                nModel[3 * c + r] =
                    (old[r] * M[3 * c] + old[3 + r] * M[3 * c + 1]) + old[6 + r] * M[3 * c + 2];
        GLdouble R[16] = {};
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) R[4 * c + r] = M[3 * c + r];
        R[15] = 1.0;
        multiplyModel(R);
    }

    std::array<GLdouble, 3> normal(GLdouble x, GLdouble y, GLdouble z) const
    {
        std::array<GLdouble, 3> n;
        for (int r = 0; r < 3; ++r) n[r] = (nModel[r] * x + nModel[3 + r] * y) + nModel[6 + r] * z;
        return n;
    }

    void transform(GLdouble *v) const
    {
        GLdouble u0 = v[0], u1 = v[1], u2 = v[2], u3 = v[3];
        for (int i = 0; i < 4; ++i)
            v[i] = ((model[i] * u0 + model[4 + i] * u1) + model[8 + i] * u2) + model[12 + i] * u3;
    }

    // dopplerRGBA, into out (which keeps its old rgb when
    // hsvToRgb writes nothing, as tarvRGBA would).
    void doppler(const Material &m, GLdouble x, GLdouble y, GLdouble z, GLfloat *out) const
    {
        Hsv c = rgbToHsv(m.rgba[0], m.rgba[1], m.rgba[2]);
        if (c.h == -1.0f) {
            out[0] = m.rgba[0];
            out[1] = m.rgba[1];
            out[2] = m.rgba[2];
        } else {
            GLfloat red, blue;
            if (falseDoppler == 0) {
                red = 42.857f;
                blue = 75.0f;
            } else {
                red = 0.0f;
                blue = 100.0f;
            }
            GLfloat grad = (blue - red) / 4.5f;
            GLfloat f = grad * c.h + red;
            GLdouble r = std::sqrt((x * x + y * y) + z * z);
            GLdouble D = (1.0 - (beta * z) / r) / invGamma;
            f = (GLfloat)(f * D);
            if (f < red || f > blue || f != f) {
                // f != f: a NaN factor, white as the library documents.
                out[0] = out[1] = out[2] = 1.0f;
            } else {
                hsvToRgb({(f - red) / grad, c.s, c.v}, out);
            }
        }
        out[3] = m.rgba[3];
    }

    struct Emitted {
        std::array<GLdouble, 4> v;
        std::array<std::array<GLfloat, 4>, 3> colour; // specular, amb, diff
    };

    // The vertex path, numbered as the tests refer to it: (1) the working
    // vector (x, y, z, w) made from the call's arguments, which the caller
    // does here; (2) the model transform; (3) the Lorentz transformation
    // along z, z * invGamma + beta * ct; (4) the light-travel correction,
    // which solves for the apparent z; (5 to 7) the Doppler colour of the
    // specular, ambient and diffuse material; (8) the vertex itself.
    Emitted vertex(GLdouble x, GLdouble y, GLdouble z, GLdouble w) const
    {
        GLdouble v[4] = {x, y, z, w};
        transform(v);
        v[2] = v[2] * invGamma + beta * ct;
        GLdouble X = v[0], Y = v[1], Z = v[2];
        v[2] = (beta * std::sqrt(Z * Z - (X * X + Y * Y) * bbM1) - Z) / bbM1;
        Emitted e;
        GLfloat buf[4] = {0, 0, 0, 0};
        const Material *ms[3] = {&specular, &amb, &diff};
        for (int k = 0; k < 3; ++k) {
            doppler(*ms[k], v[0], v[1], v[2], buf);
            for (int i = 0; i < 4; ++i) e.colour[k][i] = buf[i];
        }
        for (int i = 0; i < 4; ++i) e.v[i] = v[i];
        return e;
    }

    GLdouble vertexTime(GLdouble x, GLdouble y, GLdouble z) const
    {
        GLdouble u[4] = {x, y, z, 1.0};
        transform(u);
        GLdouble r = std::sqrt((u[0] * u[0] + u[1] * u[1]) + u[2] * u[2]);
        GLdouble t = beta * u[2] + ct * invGamma;
        return t - r;
    }
};

} // namespace ref
