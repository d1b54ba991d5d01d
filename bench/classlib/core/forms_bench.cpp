// How fast a form file is read and written: a form of 500 components with 10 properties each
// (50 panels of 9 controls), the size of the main window's layout and more. The goal is a read
// under 5 ms (the Time column).
#include <benchmark/benchmark.h>

#include "classlib/core/Streaming.h"

#include <string>
#include <vector>

namespace {

KESTRUM_ENUM(TBenchAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
KESTRUM_ENUM(TBenchAnchor, akLeft, akTop, akRight, akBottom)
using TBenchAnchors = TSet<TBenchAnchor>;

// The form text gives colours by name: "Color = clWindow" is read through this table as
// 0x80000005.
const TIdentMapEntry kColors[] = {{0x8000000F, "clBtnFace"}, {0x80000005, "clWindow"}, {0xFF, "clRed"}};

class TBenchFont : public TPersistent {
  KESTRUM_CLASS(TBenchFont, TPersistent)
public:
  int Height = -11;
  AnsiString Name = "Tahoma";
};
void TBenchFont::Publish(TPublisher<TBenchFont>& p) {
  p.Property("Height", &TBenchFont::Height).Default(-11);
  p.Property("Name", &TBenchFont::Name);
}

class TBenchControl : public TComponent {
  KESTRUM_CLASS(TBenchControl, TComponent)
public:
  explicit TBenchControl(TComponent* owner) : TComponent(owner) {}
  // The control owns its font and frees it here; parent_ is only a reference and is left alone.
  ~TBenchControl() override { delete font_; }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* parent) override { parent_ = parent; }
  // Scans root's components rather than its own, because the nested controls are listed there and
  // only their parent tells them apart. With 500 components in root, one call makes 500 parent
  // checks, even for a control with no children.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    for (int i = 0; i < root->ComponentCount(); ++i)
      if (root->Components(i)->GetParentComponent() == this) proc(root->Components(i));
  }
  TBenchFont* Font() const { return font_; }
  // The start values here and below repeat those given to Default in Publish. The two are written
  // separately, so change them together.
  int Left = 0, Top = 0, Width = 0, Height = 0, Color = 0x8000000F;
  AnsiString Caption;
  bool Visible = true;
  TBenchAlign Align = alNone;
  TBenchAnchors Anchors{akLeft, akTop};
  TNotifyEvent OnClick;

private:
  TComponent* parent_ = nullptr;
  // Made with the control because Font is published through a getter alone: "Font.Height = -13"
  // changes this object in place.
  TBenchFont* font_ = new TBenchFont;
};
void TBenchControl::Publish(TPublisher<TBenchControl>& p) {
  p.Property("Left", &TBenchControl::Left).Default(0);
  p.Property("Top", &TBenchControl::Top).Default(0);
  p.Property("Width", &TBenchControl::Width).Default(0);
  p.Property("Height", &TBenchControl::Height).Default(0);
  p.Property("Caption", &TBenchControl::Caption);
  p.Property("Visible", &TBenchControl::Visible).Default(true);
  p.Property("Align", &TBenchControl::Align).Default(alNone);
  p.Property("Anchors", &TBenchControl::Anchors).Default(TBenchAnchors{akLeft, akTop});
  p.Property("Color", &TBenchControl::Color).Default(0x8000000F).Idents(kColors);
  p.Property("Font", &TBenchControl::Font);
  p.Property("OnClick", &TBenchControl::OnClick);
}

class TBenchForm : public TComponent {
  KESTRUM_CLASS(TBenchForm, TComponent)
public:
  explicit TBenchForm(TComponent* owner) : TComponent(owner) {}
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    for (int i = 0; i < root->ComponentCount(); ++i)
      if (root->Components(i)->GetParentComponent() == this) proc(root->Components(i));
  }
  void Click(TObject*) {}
};
// The name must match the one in the form text, where "OnClick = Click" refers to it.
void TBenchForm::Publish(TPublisher<TBenchForm>& p) { p.Handler("Click", &TBenchForm::Click); }

// 50 panels, each with 9 controls, every one with 10 properties set.
std::string makeForm() {
  std::string text = "object BenchForm: TBenchForm\n";
  int n = 0;
  // Captures n by reference, so each call uses the current component number. The + 1 keeps Top
  // within 1 to 200, never at its default of 0, while Left is 0 for n = 0 and n = 300.
  auto props = [&](const std::string& indent) {
    text += indent + "Left = " + std::to_string(n % 300) + "\n";
    text += indent + "Top = " + std::to_string(n % 200 + 1) + "\n";
    text += indent + "Width = 120\n" + indent + "Height = 24\n";
    // #13 stands outside the quotes as a character code, and the bytes after it are above 127, so
    // the reader also meets text that is not ASCII. A hex escape takes in every hex digit that
    // follows, so a letter from a to f must not come right after one.
    text += indent + "Caption = 'Control " + std::to_string(n) + "'#13'\xCA\xE0\xED\xE0\xEB'\n";
    text += indent + "Visible = False\n" + indent + "Align = alTop\n";
    text += indent + "Anchors = [akLeft, akTop, akRight]\n" + indent + "Color = clWindow\n";
    text += indent + "Font.Height = -13\n";
    text += indent + "OnClick = Click\n";
  };
  // n runs on across panels: Panel0 has n = 0 and holds Control1 to Control9, Panel1 has n = 10,
  // and the last control is Control499. A panel's "end" comes after its controls, which nests them
  // in it.
  for (int panel = 0; panel < 50; ++panel) {
    text += "  object Panel" + std::to_string(panel) + ": TBenchControl\n";
    props("    ");
    ++n;
    for (int i = 0; i < 9; ++i) {
      text += "    object Control" + std::to_string(n) + ": TBenchControl\n";
      props("      ");
      ++n;
      text += "    end\n";
    }
    text += "  end\n";
  }
  return text + "end\n";
}

void BM_ReadForm_ours(benchmark::State& state) {
  // Must come before the read, which finds classes by the names in the text. TBenchFont is not
  // needed here, since each control makes its own font.
  RegisterClasses({TBenchControl::StaticClass(), TBenchForm::StaticClass()});
  const std::string text = makeForm();
  for (auto _ : state) {
    TComponent* form = ReadComponentText(text, nullptr);
    // Keeps the freeing of the form out of the measured read time.
    state.PauseTiming();
    delete form;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  // A fixed number: change it along with the loop counts in makeForm.
  state.counters["components"] = 500;
}
BENCHMARK(BM_ReadForm_ours)->Unit(benchmark::kMillisecond);

void BM_WriteForm_ours(benchmark::State& state) {
  RegisterClasses({TBenchControl::StaticClass(), TBenchForm::StaticClass()});
  // Read once before the timed loop, so that only writing is measured.
  TComponent* form = ReadComponentText(makeForm(), nullptr);
  // Outlives the loop because each text is gone at the end of its iteration. The throughput counts
  // the bytes written, not the length of makeForm's text.
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = WriteComponentText(form);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  delete form;
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}
BENCHMARK(BM_WriteForm_ours)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
