// Random edit scripts over the memo model with undo snapshots (tests/components/memo/
// ModelScript.h): any difference from the reference or any broken rule of the store is a finding.
#include "tests/components/memo/ModelScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool trace = std::getenv("MEMO_TRACE") != nullptr;
  const std::string error = modelscript::Run(data, size, trace);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    __builtin_trap();
  }
  return 0;
}
