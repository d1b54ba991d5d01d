// Random edit scripts over the memo's core against the reference model: any difference from the
// model or any broken rule of the store is a finding.
#include "tests/components/memo/EditScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string error = editscript::Run(data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    __builtin_trap();
  }
  return 0;
}
