// numbers: see numbers.h.
#include "numbers.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace numbers {

namespace {

constexpr std::string_view unicodeMinus = "\xE2\x88\x92";

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes the one sign off the front; true when it was a minus.
bool takeSign(std::string_view &s)
{
    if (s.substr(0, unicodeMinus.size()) == unicodeMinus) {
        s.remove_prefix(unicodeMinus.size());
        return true;
    }
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        const bool minus = s.front() == '-';
        s.remove_prefix(1);
        return minus;
    }
    return false;
}

// digits [. digits] [e [sign] digits], with a digit on one side of the
// point at least: the whole grammar, checked before converting.
bool decimalForm(std::string_view s)
{
    std::size_t i = 0, digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        const std::size_t first = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        if (i == first) return false;
    }
    return i == s.size();
}

// The number of a text already in decimal form, as std::from_chars reads
// it; where the C++ library has no floating-point from_chars (the browser
// build's), strtod of a copy, which reads the same form alike in the "C"
// locale, the only one there is.
std::from_chars_result fromChars(std::string_view s, double &v)
{
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
#else
    const std::string copy(s);
    char *stop = nullptr;
    errno = 0;
    const double d = std::strtod(copy.c_str(), &stop);
    const char *end = s.data() + (stop - copy.c_str());
    if (errno == ERANGE && (d == HUGE_VAL || d == -HUGE_VAL || d == 0.0)) return {end, std::errc::result_out_of_range};
    v = d;
    return {end, std::errc()};
#endif
}

} // namespace

Reading readDecimal(std::string_view text, double &out)
{
    std::string_view s = trimmed(text);
    if (s.empty()) return Reading::Empty;
    const bool negative = takeSign(s);
    if (!decimalForm(s)) return Reading::NotANumber;
    double v = 0.0;
    const auto [end, ec] = fromChars(s, v);
    if (end != s.data() + s.size()) return Reading::NotANumber;
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is as good as zero; too large is too large.
        const std::size_t e = s.find_first_of("eE");
        if (e == std::string_view::npos || e + 1 >= s.size() || s[e + 1] != '-') return Reading::TooLarge;
        v = 0.0;
    } else if (ec != std::errc()) {
        return Reading::NotANumber;
    }
    out = negative ? -v : v;
    return Reading::Number;
}

Reading readWhole(std::string_view text, long long &out)
{
    std::string_view s = trimmed(text);
    if (s.empty()) return Reading::Empty;
    const bool negative = takeSign(s);
    if (s.empty()) return Reading::NotANumber;
    for (char c : s)
        if (!isDigit(c)) return Reading::NotANumber;
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, 10);
    if (ec == std::errc::result_out_of_range || end != s.data() + s.size()) return Reading::TooLarge;
    constexpr unsigned long long most = 9223372036854775807ull;
    if (magnitude > most + (negative ? 1 : 0)) return Reading::TooLarge;
    out = negative ? (magnitude == most + 1 ? -9223372036854775807ll - 1 : -(long long)magnitude) : (long long)magnitude;
    return Reading::Number;
}

std::string writeDecimal(double v)
{
    char text[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // The shortest form that reads back exactly is to_chars's own rule.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string();
#else
    // Without it (the browser build's library): the fewest significant
    // digits that strtod reads back as v; 17 always do.
    if (!std::isfinite(v)) return std::string();
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
#endif
}

std::string writeFixed(double v, int decimals, Fixed how)
{
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v));
    std::string digits = text;
    if (how.trim && digits.find('.') != std::string::npos) {
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    const bool zero = digits.find_first_of("123456789") == std::string::npos;
    const bool negative = std::signbit(v) && !zero;
    return (negative ? std::string(how.minus) : how.plus ? std::string("+") : std::string()) + digits;
}

} // namespace numbers
