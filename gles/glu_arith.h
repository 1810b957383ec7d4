// GLU's two projections (gluProject, gluUnProject) for a context without
// GLU, with GLU's own order of double arithmetic, so that a point projected
// or a depth turned back into a place gives the desktop's numbers to the
// last bit. Matrices column-major; viewport x, y, width, height.
#pragma once

bool gluArithProject(const double obj[3], const double model[16], const double projection[16], const int viewport[4],
                     double win[3]);
bool gluArithUnProject(const double win[3], const double model[16], const double projection[16],
                       const int viewport[4], double obj[3]);
