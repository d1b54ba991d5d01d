/*
 * Compiles RealFft's members for double once and supplies the reporting abort behind the
 * transform's argument checks.
 */
#include "app/Library/RealFft/RealFft.h"

#include <cstdio>
#include <cstdlib>

namespace rfft {

void AssertionFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
  std::fflush(stderr);
  std::abort();
}

template class RealFft<double>;

}  // namespace rfft
