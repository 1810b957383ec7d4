// What every harness of fuzz/ shares: the check that stops the run with a
// message when a reader breaks a promise. The same harness source runs under
// libFuzzer (clang, with the sanitizers) and, with replay_main.cpp, in the
// ordinary tests, which replay every input of its corpus.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the run (libFuzzer then saves the input as a crash) when `cond` is false.
#define FUZZ_CHECK(cond, what)                                                                          \
    do {                                                                                                \
        if (!(cond)) fuzzFailed(__FILE__, __LINE__, #cond, std::string(what));                          \
    } while (0)

[[noreturn]] inline void fuzzFailed(const char *file, int line, const char *cond, const std::string &what)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n  %s\n", file, line, cond, what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or values
// beyond U+10FFFF).
inline bool isUtf8(const std::string &s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        unsigned long cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}
