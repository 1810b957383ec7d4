// A help library of one panel with `terms` index terms, a hundred to an
// :index line: the fixture both help benchmarks measure against its size.
#pragma once

#include <string>

inline std::string libraryWithTerms(long terms)
{
    std::string text = ":panel 1 \"Index\"\nText.\n";
    for (long t = 0; t < terms; t += 100) {
        text += ":index term " + std::to_string(t);
        for (long k = t + 1; k < t + 100 && k < terms; ++k) text += "; term " + std::to_string(k);
        text += "\n";
    }
    return text;
}
