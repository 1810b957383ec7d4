// numbers: how a number is written for Quarvel - SR, and the ranges of the
// view's values that a person types - one rule for quarvel-render's
// options, the Set Values dialog and scene files.
//
// A number is written in decimal, the same in every locale:
//   - an optional sign: "-", "+" or the minus sign U+2212 that the readout
//     shows, one only;
//   - digits with an optional point (".5", "2." and "2.50" are numbers);
//   - an optional exponent: "e" or "E", an optional sign, digits;
//   - blanks (spaces, tabs) around it.
// Nothing else: no comma, no hexadecimal ("0x10", "0x1p-1"), no "inf" or
// "nan", no text after the number. A number too small for a double is 0; a
// number too large for one is TooLarge. A whole number is digits alone,
// with the same sign and blanks.
//
// Plain C++ (no Qt), no state: use it anywhere.
#pragma once

#include <string>
#include <string_view>

namespace numbers {

enum class Reading {
    Number,     // the text is a number, in `out`
    Empty,      // only blanks
    NotANumber, // anything else the rule does not allow
    TooLarge,   // a number, but beyond what a double (or the whole type) holds
};

// A decimal number by the rule above.
Reading readDecimal(std::string_view text, double &out);
// A whole decimal number (no point, no exponent) that fits a long long.
Reading readWhole(std::string_view text, long long &out);

// A finite double as the shortest decimal text that readDecimal reads back
// as exactly that double ("0.8", "0.30000000000000004", "5e-324"), with
// "-" for a minus. How every writer of numbers for a reader writes them:
// render commands, scene files' messages.
std::string writeDecimal(double v);

// A number as a person reads it, with `decimals` digits after the point:
// never "-0" (a number that shows as zero has no minus); `plus` writes "+"
// before the others; `trim` drops trailing zeros and a bare point ("12.5",
// "3"); `minus` is the sign of the negative ones ("-", or the minus sign
// U+2212 that the readout shows). How the dialogs, the control panel and
// Set Values' fields write the view's numbers.
struct Fixed {
    bool plus = false;
    bool trim = false;
    const char *minus = "-";
};
std::string writeFixed(double v, int decimals, Fixed how = {});

// The ranges of the view's typed values, both ends included.
struct Range {
    double low, high;
    bool holds(double v) const { return v >= low && v <= high; }
};
// Speed of the moving frame, a fraction of c: the Speed Control's range.
// The sign is the direction along z.
constexpr Range kTypedSpeed = {-0.98, 0.98};
// A spinning body's rim speed, a fraction of c either way (a rolling
// wheel's is the speed).
constexpr Range kTypedRimSpeed = {-0.98, 0.98};
// The accelerating object's proper acceleration, per scene unit (the body's
// own horizon limits it further: 1 + a z' > 0 over the body), and its
// proper duration.
constexpr Range kTypedAcceleration = {-1.0, 1.0};
constexpr Range kTypedAccelerateFor = {0.0, 1000.0};

} // namespace numbers
