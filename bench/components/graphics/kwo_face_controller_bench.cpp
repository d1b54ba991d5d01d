// The face controller natively: BM_FindState_ours, the entry of a control's state among 8 entries (one
// per available state), the control asked through its three interfaces; in nanoseconds per call, over
// controls in each of the 8 states in turn (goal: under 100 ns).
#include "components/graphics/KWOFaceController.h"

#include "tests/components/graphics/StyleStubs.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace stylestub;

namespace {

void BM_FindState_ours(benchmark::State& state) {
  TKWOFaceController controller(nullptr);
  for (int i = 0; i < KWOCFCGetAvailableStatesCount(); ++i) {
    TKWOCFCStateObject* entry = controller.States()->Add();
    entry->setKind(KWOCFCGetAvailableState(i));
    entry->Add(controller.Objects()->Items(controller.AddSettingObject(cfcColor)), false);
  }
  std::vector<std::unique_ptr<TFaceStub>> controls;
  for (int i = 0; i < 8; ++i) controls.push_back(std::make_unique<TFaceStub>(nullptr));
  controls[0]->Enabled = false;
  controls[1]->InvalidData = true;
  controls[2]->Focused = true;
  controls[3]->ReadOnly = true;
  controls[4]->MouseAbove = true;
  controls[5]->Pressed = true;
  controls[6]->Modified = true;
  for (auto _ : state)
    for (auto& c : controls) benchmark::DoNotOptimize(controller.findState(c.get()));
  state.counters["s/call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 8,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FindState_ours);
BENCHMARK_MAIN();
