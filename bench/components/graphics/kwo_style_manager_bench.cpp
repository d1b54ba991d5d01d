// The style manager natively:
//   BM_ApplyStyle_ours    a 3-level chain ((Default), A, A|B) of 20 keys each, 35 values once merged
//                         (integers, colours, strings and a sub-object's), applied to 500 components
//   BM_ApplyStyle_direct  the same 35 values set into the 500 components through the property tables'
//                         setters, the properties and values found beforehand
//   BM_StyleBulkWrite/n   n values written in one bracket (styles of 20 keys), names refreshed once
// and prints the ratios: ours / direct (goal 2), and BulkWrite/10000 over /1000 (goal under 12: linear).
#include "bench/components/graphics/RatioReporter.h"
#include "components/graphics/KWOStyleManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// kIntNames needs this many entries, since Publish walks them all. makeManager uses indices up to
// 23 and the bulk write the first 20, so a smaller count would break both.
constexpr int kInts = 24;
constexpr int kComponents = 500;

// The sub-object behind the "Font." keys. Its fields are published directly, without setters, so
// writing them does not count in the control's Changes.
class TBenchFont : public TPersistent {
  KESTRUM_CLASS(TBenchFont, TPersistent)
public:
  TColor Color = clBlack;
  int Size = 8;
  AnsiString Name = "Tahoma";
};

// Setters compare, store and notify, as the library's do.
class TBenchControl : public TComponent {
  KESTRUM_CLASS(TBenchControl, TComponent)
public:
  using TComponent::TComponent;
  // One getter and setter pair serves all the integer properties; Publish binds each property to
  // its index. The index is not checked here, so the loops in Publish must stay within the arrays.
  int GetInt(int index) const { return ints_[index]; }
  void SetInt(int index, int value) {
    // An equal value costs only the comparison. Components that are styled repeatedly take this
    // path once they hold their final values.
    if (ints_[index] == value) return;
    ints_[index] = value;
    ++Changes;
  }
  TColor GetColor(int index) const { return colors_[index]; }
  void SetColor(int index, TColor value) {
    if (colors_[index] == value) return;
    colors_[index] = value;
    ++Changes;
  }
  AnsiString GetText(int index) const { return texts_[index]; }
  void SetText(int index, AnsiString value) {
    if (texts_[index] == value) return;
    texts_[index] = value;
    ++Changes;
  }
  // Published with a getter only: the font object cannot be replaced, and its properties are set
  // in place. The control owns it for its whole life, so the pointer is valid as long as the
  // control is.
  TBenchFont* Font() const { return font_.get(); }
  int Changes = 0;

private:
  // Starts at zero, and the colours and texts start at zero and empty. Every value makeManager
  // writes is nonzero or non-empty, so the first styling of a control really changes its
  // properties.
  int ints_[kInts] = {};
  TColor colors_[4] = {};
  AnsiString texts_[4];
  std::unique_ptr<TBenchFont> font_ = std::make_unique<TBenchFont>();
};

// The position is the index: kIntNames[5] is bound to ints_[5]. The same strings serve as style
// keys, which ties the published names to those the styles write.
const char* const kIntNames[kInts] = {"Int0",  "Int1",  "Int2",  "Int3",  "Int4",  "Int5",  "Int6",  "Int7",
                                      "Int8",  "Int9",  "Int10", "Int11", "Int12", "Int13", "Int14", "Int15",
                                      "Int16", "Int17", "Int18", "Int19", "Int20", "Int21", "Int22", "Int23"};
const char* const kColorNames[4] = {"Color0", "Color1", "Color2", "Color3"};
const char* const kTextNames[4] = {"Text0", "Text1", "Text2", "Text3"};

void TBenchFont::Publish(TPublisher<TBenchFont>& p) {
  // The type name is the one makeManager passes when it writes colour values.
  p.Property("Color", &TBenchFont::Color).TypeName("TColor");
  p.Property("Size", &TBenchFont::Size);
  p.Property("Name", &TBenchFont::Name);
}

void TBenchControl::Publish(TPublisher<TBenchControl>& p) {
  // Registers one property per name, with i as the index handed to the accessors. With four
  // colours, four texts and the font this makes 33 properties.
  for (int i = 0; i < kInts; ++i) p.Property(kIntNames[i], &TBenchControl::GetInt, &TBenchControl::SetInt, i);
  for (int i = 0; i < 4; ++i)
    p.Property(kColorNames[i], &TBenchControl::GetColor, &TBenchControl::SetColor, i).TypeName("TColor");
  for (int i = 0; i < 4; ++i) p.Property(kTextNames[i], &TBenchControl::GetText, &TBenchControl::SetText, i);
  p.Property("Font", &TBenchControl::Font);
}

// (Default): Int0-15, Color0-1, Text0-1. A: Int8-20, Color1-2, Text1-2, the font's three.
// A|B: Int16-23, Int0-5, Color2-3, Text2-3, Font.Size, Font.Name. Twenty keys each.
std::unique_ptr<TKWOStyleManager> makeManager() {
  auto m = std::make_unique<TKWOStyleManager>(nullptr);
  // All sixty writes go into one update bracket, which must be closed by EndUpdate before the
  // manager is handed out.
  m->BeginUpdate();
  // Writes base + i for an inclusive range, so the same key has a different value at each level:
  // Int3 is 103 in (Default) and 303 in A|B, Int18 is 218 in A and 318 in A|B. The value on a
  // styled component thus shows which level it came from.
  auto ints = [&](const char* style, int from, int to, int base) {
    for (int i = from; i <= to; ++i) m->WritePropValue(style, kIntNames[i], "Integer", base + i);
  };
  // Two colours and two texts from index from on, four keys in all. Text2 becomes "A2" in A and
  // "A|B2" in A|B, again telling the levels apart.
  auto colorsAndTexts = [&](const char* style, int from, int base) {
    for (int i = from; i < from + 2; ++i) {
      m->WritePropValue(style, kColorNames[i], "TColor", base + i);
      m->WritePropValue(style, kTextNames[i], "AnsiString", AnsiString(style) + IntToStr(i));
    }
  };
  ints("(Default)", 0, 15, 100);
  colorsAndTexts("(Default)", 0, 0x100);
  ints("A", 8, 20, 200);
  colorsAndTexts("A", 1, 0x200);
  // A dot leads through the control's Font property to a property of the font. Colour is set only
  // in A, while size and name are set again in A|B.
  m->WritePropValue("A", "Font.Color", "TColor", clRed);
  m->WritePropValue("A", "Font.Size", "Integer", 10);
  m->WritePropValue("A", "Font.Name", "AnsiString", AnsiString("Arial"));
  // Two ranges, 8 + 6 keys: the first overlaps A's integers in 16-20, the second overlaps those of
  // (Default) in 0-5.
  ints("A|B", 16, 23, 300);
  ints("A|B", 0, 5, 300);
  colorsAndTexts("A|B", 2, 0x300);
  m->WritePropValue("A|B", "Font.Size", "Integer", 12);
  m->WritePropValue("A|B", "Font.Name", "AnsiString", AnsiString("Verdana"));
  m->EndUpdate();
  return m;
}

std::vector<std::unique_ptr<TBenchControl>> makeComponents() {
  std::vector<std::unique_ptr<TBenchControl>> all;
  // The owner is null, so the unique_ptrs in the vector are what destroy the components.
  for (int i = 0; i < kComponents; ++i) all.push_back(std::make_unique<TBenchControl>(nullptr));
  return all;
}

void BM_ApplyStyle_ours(benchmark::State& state) {
  // The styles and components are built before the loop, so only the ApplyStyle calls are timed.
  // One iteration covers all 500 components, and the reported time is for the whole set.
  auto manager = makeManager();
  auto components = makeComponents();
  for (auto _ : state)
    for (auto& c : components) manager->ApplyStyle(c.get(), "A|B", true, "");
  state.counters["components"] = kComponents;
}

// What the chain comes to, found beforehand: each property with the value it gets.
struct DirectValue {
  const TPropInfo* font = nullptr;  // the sub-object's property on the way, if any
  const TPropInfo* prop = nullptr;
  // Both ord and text are read for every property; the property's kind decides later which of them
  // is written.
  std::int64_t ord = 0;
  AnsiString text;
};

void BM_ApplyStyle_direct(benchmark::State& state) {
  // The values ApplyStyle writes, taken from a component it styled.
  auto manager = makeManager();
  // Taking the values from a styled sample, instead of listing them again, keeps this benchmark in
  // step with makeManager when the styles change.
  TBenchControl styled(nullptr);
  manager->ApplyStyle(&styled, "A|B", true, "");
  const TClass cls = TBenchControl::StaticClass();
  const TPropInfo* font = cls->FindProperty("Font");
  std::vector<DirectValue> values;
  // Without Font, 32 of the control's own properties remain; the font's three, added below, bring
  // the values to 35.
  for (const TPropInfo* prop : cls->Properties()) {
    if (prop == font || prop->Name == "Name" || prop->Name == "Tag") continue;  // the component's own
    DirectValue v{nullptr, prop, prop->Access->GetOrd(&styled), prop->Access->GetStr(&styled)};
    values.push_back(v);
  }
  for (const char* name : {"Color", "Size", "Name"}) {
    const TPropInfo* prop = TBenchFont::StaticClass()->FindProperty(name);
    // A non-null font marks a value that must be written into the sub-object, not into the
    // control.
    values.push_back({font, prop, prop->Access->GetOrd(styled.Font()), prop->Access->GetStr(styled.Font())});
  }
  // Made once, so after the first iteration the setters find their values already in place and
  // only compare.
  auto components = makeComponents();
  for (auto _ : state)
    for (auto& c : components)
      for (const DirectValue& v : values) {
        // The font has to be fetched from each component, since each control owns its own.
        TObject* obj = v.font ? v.font->Access->GetObject(c.get()) : c.get();
        // Strings have their own setter; integers and colours both go through the ordinal one.
        if (v.prop->Kind() == tkString) v.prop->Access->SetStr(obj, v.text);
        else v.prop->Access->SetOrd(obj, v.ord);
      }
  state.counters["components"] = kComponents;
  state.counters["values"] = static_cast<double>(values.size());
}

void BM_StyleBulkWrite(benchmark::State& state) {
  // Each style takes 20 values, so 1000 values make 50 styles and 10000 make 500.
  const int count = static_cast<int>(state.range(0));
  TKWOStyleManager manager(nullptr);
  for (auto _ : state) {
    manager.BeginUpdate();
    // The manager is shared by all iterations, so it is emptied first; otherwise later iterations
    // would overwrite existing values instead of adding new ones.
    manager.Clear();
    // The quotient picks the style and the remainder the key: i = 45 writes 45 to Int5 of Style2.
    for (int i = 0; i < count; ++i)
      manager.WritePropValue("Style" + IntToStr(i / 20), kIntNames[i % 20], "Integer", i);
    manager.EndUpdate();
  }
  state.counters["names"] = manager.StyleNames()->Count();
}

}  // namespace

BENCHMARK(BM_ApplyStyle_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyStyle_direct)->Unit(benchmark::kMillisecond);
// The tenfold step is the point: work that grows linearly gives a ratio near 10, while quadratic
// work would give one near 100.
BENCHMARK(BM_StyleBulkWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* other) { return reporter.Ratio(ours, other); };
  std::printf("\nRatios of CPU time:\n");
  // The goals are only printed beside the figures; missing one does not change the exit status.
  std::printf("  %-44s %8.2f  (goal 2)\n", "BM_ApplyStyle_ours / BM_ApplyStyle_direct",
              ratio("BM_ApplyStyle_ours", "BM_ApplyStyle_direct"));
  // Here both names belong to the same benchmark at two sizes, so the ratio shows growth rather
  // than a comparison with another implementation.
  std::printf("  %-44s %8.2f  (goal under 12)\n", "BM_StyleBulkWrite/10000 / BM_StyleBulkWrite/1000",
              ratio("BM_StyleBulkWrite/10000", "BM_StyleBulkWrite/1000"));
  benchmark::Shutdown();
  return 0;
}
