// A recorder of the OpenGL and GLU calls that tarv, mubo and the program
// make. It defines those functions itself; a test executable that links it
// (and exports its symbols, ENABLE_EXPORTS) interposes them before libGL's,
// so the libraries under test call into the recorder and every value that
// would reach OpenGL can be checked exactly. No GL context is needed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace glrec {

struct Call {
    std::string name;          // "glVertex4dv", "glMaterialfv", ...
    std::vector<double> args;  // scalars and array elements in order, exact
    const void *ptr = nullptr; // the data pointer of gluBuild2DMipmaps
};

void start();                  // clear the log and record from now on
void stop();                   // stop recording (calls become no-ops)
void clear();
const std::vector<Call> &calls();
std::vector<Call> named(const std::string &name);
std::size_t count(const std::string &name);
// The sequence of call names, for order checks.
std::vector<std::string> names();
// What the recorded glGetString returns from now on for every name, as if a
// context were current; nullptr (the default) passes the real libGL's answer
// (null when no context is current). Not reset by start().
void setGetString(const char *answer);

} // namespace glrec
