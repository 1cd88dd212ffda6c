#pragma once
// A property every input must keep: when it does not, the fuzz target stops the run
// with what broke, and libFuzzer keeps the input that did it.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, what)                                                         \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s (%s)\n", __FILE__, __LINE__, \
                   what, #cond);                                                       \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)
