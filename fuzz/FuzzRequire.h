#pragma once

#include <cstdio>
#include <cstdlib>

// What a fuzzer stops on besides crashes and sanitizer reports: a promise of the code it runs
// that an input broke, named on stderr.
inline void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}
