// GLU's projections in its order of operations: every sum from the left,
// the inverse by cofactors over the determinant's reciprocal.
#include "glu_arith.h"

namespace {

// out = m in, m column-major.
void transform(const double m[16], const double in[4], double out[4])
{
    for (int r = 0; r < 4; ++r) out[r] = in[0] * m[r] + in[1] * m[4 + r] + in[2] * m[8 + r] + in[3] * m[12 + r];
}

// The product projection x model, each element summed from the left as GLU does.
void product(const double model[16], const double projection[16], double out[16])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[4 * c + r] = model[4 * c] * projection[r] + model[4 * c + 1] * projection[4 + r] +
                             model[4 * c + 2] * projection[8 + r] + model[4 * c + 3] * projection[12 + r];
}

// Element (row r, column c) of the adjugate: the minor of m without row c
// and column r, its six products in the order of the expansion along the
// first remaining row, with the cofactor's sign.
double adjugate(const double m[16], int r, int c)
{
    int cols[3], rows[3];
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != r) cols[n++] = i;
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != c) rows[n++] = i;
    auto a = [&](int col, int row) { return m[4 * cols[col] + rows[row]]; };
    const double minor = a(0, 0) * a(1, 1) * a(2, 2) - a(0, 0) * a(1, 2) * a(2, 1) - a(1, 0) * a(0, 1) * a(2, 2) +
                         a(1, 0) * a(0, 2) * a(2, 1) + a(2, 0) * a(0, 1) * a(1, 2) - a(2, 0) * a(0, 2) * a(1, 1);
    return (r + c) % 2 ? -minor : minor;
}

bool invert(const double m[16], double out[16])
{
    double adj[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) adj[4 * c + r] = adjugate(m, r, c);
    double det = m[0] * adj[0] + m[1] * adj[4] + m[2] * adj[8] + m[3] * adj[12];
    if (det == 0.0) return false;
    det = 1.0 / det;
    for (int i = 0; i < 16; ++i) out[i] = adj[i] * det;
    return true;
}

} // namespace

bool gluArithProject(const double obj[3], const double model[16], const double projection[16], const int viewport[4],
                     double win[3])
{
    const double in[4] = {obj[0], obj[1], obj[2], 1.0};
    double eye[4], clip[4];
    transform(model, in, eye);
    transform(projection, eye, clip);
    if (clip[3] == 0.0) return false;
    for (int i = 0; i < 3; ++i) clip[i] = clip[i] / clip[3] * 0.5 + 0.5;
    win[0] = clip[0] * viewport[2] + viewport[0];
    win[1] = clip[1] * viewport[3] + viewport[1];
    win[2] = clip[2];
    return true;
}

bool gluArithUnProject(const double win[3], const double model[16], const double projection[16],
                       const int viewport[4], double obj[3])
{
    double m[16];
    product(model, projection, m);
    if (!invert(m, m)) return false;
    double in[4] = {(win[0] - viewport[0]) / viewport[2], (win[1] - viewport[1]) / viewport[3], win[2], 1.0};
    for (int i = 0; i < 3; ++i) in[i] = in[i] * 2 - 1;
    double out[4];
    transform(m, in, out);
    if (out[3] == 0.0) return false;
    for (int i = 0; i < 3; ++i) obj[i] = out[i] / out[3];
    return true;
}
