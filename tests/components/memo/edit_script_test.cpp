// Seeded random edit scripts over the memo's core against the reference model, the store's checker
// after every step (the fuzzer of the same name explores beyond these seeds).
#include "tests/components/memo/EditScript.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(EditScript, SeededScriptsKeepTheStoreSound) {
  for (unsigned seed = 1; seed <= 80; ++seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> script(900);
    for (auto& b : script) b = static_cast<std::uint8_t>(rng());
    const std::string error = editscript::Run(script.data(), script.size());
    EXPECT_EQ(error, "") << "seed " << seed;
  }
}
