// The memo's engine on generated text (lines of 20 to 60 characters of Latin and Cyrillic words,
// 100,000 lines: about 4.2 M UTF-16 units, 8.4 MB) with 50 keywords, measured with the
// fixed-advance font, beside a baseline that splits the same text with std::u16string_view (and
// measures each word with the same font). Goals: loading at most 4 ms per MB and 2x the split;
// loading, formatting at 600 pixels and highlighting at most 40 ms per MB, without keywords 2x the
// split and measure; one typed character (keywords and reformat included) at most 3 us at 1k, 10k
// and 100k lines; a line break at most 0.3 ms at 100k lines; find case-sensitive at most 1 ms per
// MB and 2x std::u16string_view::find, case-insensitive at most 3 ms per MB; a character typed
// into uneven texts (half the lines 200 characters long, or a first paragraph of 3,000,000
// characters) at most 1.5x its cost in the even text, and at 100k lines at most 2x its cost at 1k;
// a page key with its paint's display-line lookups on uneven wrapped text (the first half of the
// paragraphs 2,000 characters, the second 20) at most 3x its cost on even wrapped text.
// The figures against the goals are printed at the end.
#include <benchmark/benchmark.h>

#include "components/memo/ParagraphFormat.h"
#include "components/memo/QdMemoInput.h"
#include "components/memo/QuendaHighlighterU.h"
#include "tests/components/memo/MemoBenchText.h"
#include "tests/components/memo/MemoTestSupport.h"
#include "tests/components/memo/RecordingServices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFull = 100000;
using memobench::kNeedle;
using memobench::Megabytes;
using memobench::Text;
using memobench::Vocabulary;

void AddKeywords(TQuendaMemoCore& memo) {
  const auto& words = Vocabulary();
  for (int i = 0; i < 50; ++i) {
    const TWordOptions options = i % 2 ? TWordOptions{woMatchCase, woWholeWordsOnly} : TWordOptions{woWholeWordsOnly};
    memo.Keywords()->AddKeyWord(UnicodeString(words[static_cast<std::size_t>(i * 37)]), options, qfsBold, 1 + i % 5, 0,
                                -1, 0x008000);
  }
}

std::unique_ptr<TMemoryStream> StreamOf(int lines) {
  auto stream = std::make_unique<TMemoryStream>();
  const std::string bytes = Utf16Bytes(Text(lines));
  stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  return stream;
}

void Load(TQuendaMemoCore& memo, TMemoryStream& stream) {
  stream.SetPosition(0);
  TqdBreakKind kind;
  memo.Paragraphs()->LoadFromStream(&stream, false, kind, nullptr, 300, false, 0);
}

// A memo 600 pixels wide on the fixed font, loaded and formatted (keywords applied).
struct TBenchMemo {
  TqdFixedMetrics metrics{7, 0};
  TQuendaMemoCore memo;
  explicit TBenchMemo(int lines, bool keywords = true) {
    memo.SetMeasure(&metrics);
    memo.UpdateFontMeasures();
    memo.SetClientWidth(600);
    if (keywords) AddKeywords(memo);
    auto stream = StreamOf(lines);
    Load(memo, *stream);
    FormatParsP(&memo, 0, memo.ParCount() - 1, true);
  }
};

// ---- Loading ----------------------------------------------------------------------------------

void BM_Load_ours(benchmark::State& state) {
  auto stream = StreamOf(static_cast<int>(state.range(0)));
  TQuendaMemoCore memo;
  for (auto _ : state) {
    Load(memo, *stream);
    benchmark::DoNotOptimize(memo.ParCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream->Size()) * state.iterations());
}
BENCHMARK(BM_Load_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The baseline's loading: the stream's characters copied out and split at the breaks into views.
void Split(TMemoryStream& stream, std::u16string& text, std::vector<std::u16string_view>& lines) {
  stream.SetPosition(0);
  text.resize(static_cast<std::size_t>(stream.Size() / 2));
  stream.ReadBuffer(text.data(), static_cast<int>(text.size() * 2));
  lines.clear();
  const std::u16string_view all(text);
  for (std::size_t start = 0;;) {
    const std::size_t cr = all.find(u'\r', start);
    lines.push_back(all.substr(start, cr == std::u16string_view::npos ? std::u16string_view::npos : cr - start));
    if (cr == std::u16string_view::npos) break;
    start = cr + 2;
  }
}

void BM_Load_split(benchmark::State& state) {
  auto stream = StreamOf(static_cast<int>(state.range(0)));
  std::u16string text;
  std::vector<std::u16string_view> lines;
  for (auto _ : state) {
    Split(*stream, text, lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream->Size()) * state.iterations());
}
BENCHMARK(BM_Load_split)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);

// ---- Loading and formatting ------------------------------------------------------------------------

void LoadFormat(benchmark::State& state, bool keywords) {
  auto stream = StreamOf(static_cast<int>(state.range(0)));
  TqdFixedMetrics metrics(7, 0);
  TQuendaMemoCore memo;
  memo.SetMeasure(&metrics);
  memo.UpdateFontMeasures();
  memo.SetClientWidth(600);
  if (keywords) AddKeywords(memo);
  for (auto _ : state) {
    Load(memo, *stream);
    FormatParsP(&memo, 0, memo.ParCount() - 1, true);
    benchmark::DoNotOptimize(memo.Paragraphs()->LineCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream->Size()) * state.iterations());
}

void BM_LoadFormatHighlight_ours(benchmark::State& state) { LoadFormat(state, true); }
BENCHMARK(BM_LoadFormatHighlight_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);
void BM_LoadFormat_ours(benchmark::State& state) { LoadFormat(state, false); }
BENCHMARK(BM_LoadFormat_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The baseline: split as above, then every word measured with the same font through the same
// interface.
void BM_LoadFormat_split(benchmark::State& state) {
  auto stream = StreamOf(static_cast<int>(state.range(0)));
  TqdFixedMetrics metrics(7, 0);
  // Through the measuring interface, as the memo measures (the call is not resolved at compile time).
  IqdTextMeasure* measure = &metrics;
  benchmark::DoNotOptimize(measure);
  std::u16string text;
  std::vector<std::u16string_view> lines;
  for (auto _ : state) {
    Split(*stream, text, lines);
    long total = 0;
    for (std::u16string_view line : lines) {
      for (std::size_t start = 0; start < line.size();) {
        std::size_t blank = line.find(u' ', start);
        if (blank == std::u16string_view::npos) blank = line.size();
        int width = 0;
        if (blank > start) measure->TextExtent(line.data() + start, static_cast<int>(blank - start), width);
        total += width;
        start = blank + 1;
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream->Size()) * state.iterations());
}
BENCHMARK(BM_LoadFormat_split)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);

// ---- Edits ----------------------------------------------------------------------------------------

// One edit as the control makes it: the splice, the keywords of the paragraph applied again and
// the paragraph reformatted from the edited line, with its line change carried on.
void Edit(TQuendaMemoCore& memo, TQuendaNavigatorU& start, TQuendaNavigatorU& stop, int pos, int to,
          const char16_t* text) {
  TParagraphsList* list = memo.Paragraphs();
  start.SetPos(pos);
  stop.SetPos(to);
  int charDelta, lineDelta;
  bool dynsChanged;
  list->InsertBuf(text, &start, &stop, false, true, charDelta, lineDelta, dynsChanged);
  const int par = start.GetParNb();
  int firstLine = start.GetParLine();
  const int lastPar = stop.GetParNb();
  TQuendaNavigatorU* from = memo.ScratchNav(2);
  TQuendaNavigatorU* until = memo.ScratchNav(3);
  from->setParNb(par);
  until->setParNb(lastPar);
  until->setParOffset(GetParLength(list->ParAt(lastPar)));
  ApplyKeywordsListP(from, until);
  for (int p = par; p <= lastPar; ++p) {
    int lastLine, spaceWidth = 7, overhang = 0, delta, count;
    unsigned reserved = 0;
    int first = p == par ? firstLine : 0;
    ReformatParP(&memo, memo.Measure(), true, memo.ClientWidth(), nullptr, p, first, lastLine, p != par, reserved,
                 spaceWidth, overhang, delta, count);
    if (delta) {
      list->UpdateLines(p + 1, delta);
      list->SetLineCount(list->LineCount() + delta);
      list->SetVisibleLineCount(list->VisibleLineCount() + delta);
    }
  }
}

// Text inserted mid-paragraph in the middle of the text, then taken away again (so the text does
// not grow).
void InsertAndDelete(benchmark::State& state, const char16_t* text) {
  const int lines = static_cast<int>(state.range(0));
  TBenchMemo b(lines);
  TQuendaNavigatorU start(&b.memo), stop(&b.memo);
  const int pos = b.memo.Paragraphs()->ParStartPos(lines / 2) + 10;
  const int end = pos + static_cast<int>(std::char_traits<char16_t>::length(text));
  for (auto _ : state) {
    Edit(b.memo, start, stop, pos, pos, text);
    Edit(b.memo, start, stop, pos, end, u"");
  }
  state.SetItemsProcessed(2 * state.iterations());
}

void BM_TypeChar_ours(benchmark::State& state) { InsertAndDelete(state, u"x"); }
BENCHMARK(BM_TypeChar_ours)->Arg(1000)->Arg(10000)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMicrosecond);

void BM_BreakLine_ours(benchmark::State& state) { InsertAndDelete(state, u"\r\n"); }
BENCHMARK(BM_BreakLine_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMicrosecond);


// ---- The model: typing, undo and redo through the replacement path ------------------------------

// The model 600 pixels wide on the fixed font with the keywords, formatting at once, on a recording
// window with the system's clock.
struct TBenchModel {
  TqdFixedMetrics metrics{7, 0};
  TRecordingServices window;
  TQuendaMemoModel memo;
  TBenchModel(int lines, bool wrap, TqdUpdateMode mode = umImmediate) {
    configure(wrap, mode);
    AddKeywords(memo);
    auto stream = StreamOf(lines);
    stream->SetPosition(0);
    memo.LoadFromStream(stream.get());
  }
  // Without the keywords, on the given text, formatting at once.
  TBenchModel(const std::u16string& text, bool wrap) {
    configure(wrap, umImmediate);
    TMemoryStream stream;
    const std::string bytes = Utf16Bytes(text);
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    memo.LoadFromStream(&stream);
  }

private:
  void configure(bool wrap, TqdUpdateMode mode) {
    window.Now = 0;
    memo.SetServices(&window);
    memo.SetTickSource(qdSystemTickCount);
    memo.SetMeasure(&metrics);
    memo.UpdateFontMeasures();
    memo.SetClientWidth(600);
    memo.SetFontLineHeight(16);
    memo.SetUpdateMode(mode);
    memo.SetWordWrapR(wrap);
  }
};

// The vector model: the lines as strings, an edit keeping what it removed for undo.
struct TVectorModel {
  struct Edit {
    int line, offset;
    std::u16string removed, inserted;
  };
  std::vector<std::u16string> lines;
  std::vector<Edit> history;
  explicit TVectorModel(int count) {
    const std::u16string& text = Text(count);
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == 13 && text[i + 1] == 10) {
        lines.emplace_back(text, start, i - start);
        start = i + 2;
      }
    lines.emplace_back(text, start);
  }
  void Replace(int line, int offset, int length, std::u16string_view text) {
    std::u16string& s = lines[static_cast<std::size_t>(line)];
    history.push_back({line, offset, s.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)),
                       std::u16string(text)});
    s.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(length), text);
  }
  void Undo(const Edit& e) {
    lines[static_cast<std::size_t>(e.line)].replace(static_cast<std::size_t>(e.offset), e.inserted.size(), e.removed);
  }
  void Redo(const Edit& e) {
    lines[static_cast<std::size_t>(e.line)].replace(static_cast<std::size_t>(e.offset), e.removed.size(), e.inserted);
  }
};

// One character typed mid-text and taken away again: two replacements with their undo records,
// keywords and EndModifications.
void BM_ModelType_ours(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TBenchModel b(lines, true);
  const int pos = b.memo.getParsOffset(lines / 2) + 10;
  for (auto _ : state) {
    b.memo.Select(pos, pos);
    b.memo.SetSelTextBuf(u"x");
    b.memo.Select(pos, pos + 1);
    b.memo.SetSelTextBuf(nullptr);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_ModelType_ours)->Arg(1000)->Arg(10000)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMicrosecond);

void BM_ModelType_vector(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TVectorModel v(lines);
  for (auto _ : state) {
    v.Replace(lines / 2, 10, 0, u"x");
    v.Replace(lines / 2, 10, 1, u"");
    if (v.history.size() > 65536) v.history.clear();
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_ModelType_vector)->Arg(1000)->Arg(10000)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// Typing into the widest line with word wrap off: the line only widens, so the widest line is
// never looked for again.
void BM_ModelTypeWidest_ours(benchmark::State& state) {
  TBenchModel b(static_cast<int>(state.range(0)), false);
  const int par = b.memo.WidestPar();
  const int pos = b.memo.getParsOffset(par) + 5;
  for (auto _ : state) {
    b.memo.Select(pos, pos);
    b.memo.SetSelTextBuf(u"x");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModelTypeWidest_ours)->Arg(kFull)->Iterations(3000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// 10,000 replacements at scattered places, then 10,000 undos and 10,000 redos.
constexpr int kEdits = 10000;

void BM_UndoRedo_ours(benchmark::State& state) {
  TBenchModel b(static_cast<int>(state.range(0)), true);
  std::mt19937 random(17);
  for (auto _ : state) {
    for (int i = 0; i < kEdits; ++i) {
      const int par = static_cast<int>(random() % static_cast<unsigned>(b.memo.ParCount()));
      const int pos = b.memo.getParsOffset(par) + static_cast<int>(random() % 8);
      b.memo.Select(pos, pos + static_cast<int>(random() % 3));
      b.memo.SetSelTextBuf(u"ab");
    }
    for (int i = 0; i < kEdits; ++i) b.memo.Undo();
    for (int i = 0; i < kEdits; ++i) b.memo.Redo();
  }
  state.SetItemsProcessed(3 * kEdits * state.iterations());
}
BENCHMARK(BM_UndoRedo_ours)->Arg(kFull)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_UndoRedo_vector(benchmark::State& state) {
  TVectorModel v(static_cast<int>(state.range(0)));
  std::mt19937 random(17);
  for (auto _ : state) {
    v.history.clear();
    for (int i = 0; i < kEdits; ++i) {
      const int line = static_cast<int>(random() % v.lines.size());
      const int length = static_cast<int>(v.lines[static_cast<std::size_t>(line)].size());
      const int offset = std::min(static_cast<int>(random() % 8), length);
      v.Replace(line, offset, std::min(static_cast<int>(random() % 3), length - offset), u"ab");
    }
    for (auto it = v.history.rbegin(); it != v.history.rend(); ++it) v.Undo(*it);
    for (const auto& e : v.history) v.Redo(e);
  }
  state.SetItemsProcessed(3 * kEdits * state.iterations());
}
BENCHMARK(BM_UndoRedo_vector)->Arg(kFull)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// One undo of 10,000 replacements made in one update bracket (the edits untimed).
void BM_GroupUndo_ours(benchmark::State& state) {
  TBenchModel b(static_cast<int>(state.range(0)), true);
  std::mt19937 random(23);
  for (auto _ : state) {
    state.PauseTiming();
    b.memo.BeginUpdate();
    for (int i = 0; i < kEdits; ++i) {
      const int pos = b.memo.getParsOffset(static_cast<int>(random() % static_cast<unsigned>(b.memo.ParCount())));
      b.memo.Select(pos, pos + 1);
      b.memo.SetSelTextBuf(u"q");
    }
    b.memo.EndUpdate();
    state.ResumeTiming();
    b.memo.Undo();
  }
}
BENCHMARK(BM_GroupUndo_ours)->Arg(kFull)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The whole text loaded into the model and formatted at once (keywords applied).
void BM_ModelLoad_ours(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  auto stream = StreamOf(lines);
  TBenchModel b(10, true);
  for (auto _ : state) {
    stream->SetPosition(0);
    b.memo.LoadFromStream(stream.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(Text(lines).size() * 2) * state.iterations());
}
BENCHMARK(BM_ModelLoad_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The same text formatted in background slices: the longest slice, as a counter.
void BM_BackgroundSlices_ours(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  auto stream = StreamOf(lines);
  TBenchModel b(10, true, umBackground);
  double longest = 0;
  int slices = 0;
  for (auto _ : state) {
    stream->SetPosition(0);
    b.memo.LoadFromStream(stream.get());
    while (b.memo.getFormatCompleted() < 100) {
      const auto start = std::chrono::steady_clock::now();
      b.memo.FormatSlice();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      ++slices;
    }
  }
  state.counters["longest_slice_ms"] = longest;
  state.counters["slices"] = slices / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BackgroundSlices_ours)->Arg(kFull)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A block of 11 paragraphs in the middle of the text folded and opened again (formatting at once,
// word wrap off), with the measuring calls of one fold and open as a counter.
void BM_ModelFold_ours(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TBenchModel b(lines, false);
  const int first = lines / 2;
  b.memo.MakeCollapsibleBlock(first, first + 10);
  b.metrics.ResetCounts();
  for (auto _ : state) {
    b.memo.CollapseBlock(first, 1);
    b.memo.ExpandBlock(first, 1);
  }
  state.counters["measure_calls"] = b.metrics.ExtentCalls() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ModelFold_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// The generated lines pasted into the 20th paragraph of 1,000 in the background mode, word wrap on:
// the replacement and EndModifications (the slices after it not counted).
void BM_ModelPaste_ours(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::u16string text = Text(lines);
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<TBenchModel>(1000, true, umBackground);
    while (b->memo.getFormatCompleted() < 100) b->memo.FormatSlice();
    b->memo.setSelStart(b->memo.getParsOffset(20));
    state.ResumeTiming();
    b->memo.SetSelTextBuf(text.c_str());
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModelPaste_ours)->Arg(kFull)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// ---- Typing in uneven texts ---------------------------------------------------------------------

// The text shapes: 0 the benchmark's even text (lines of 20 to 60 characters); 1 the first half of
// the lines 200 characters long and the second half 20; 2 a first paragraph of 3,000,000
// characters and lines of 20 after it. Words of the vocabulary, each line cut to its length.
// Lines of words of the vocabulary, line i cut to lengthOf(i) characters; seed picks the words.
template <class LengthOf>
std::u16string UnevenText(int lines, unsigned seed, LengthOf lengthOf) {
  std::mt19937 rng(seed);
  const auto& words = Vocabulary();
  std::u16string text;
  for (int i = 0; i < lines; ++i) {
    const std::size_t length = lengthOf(i);
    std::u16string line;
    while (line.size() < length) {
      if (!line.empty()) line += u' ';
      line += words[rng() % words.size()];
    }
    line.resize(length);
    if (i) text += u"\r\n";
    text += line;
  }
  return text;
}

const std::u16string& ShapedText(int shape, int lines) {
  static std::map<std::pair<int, int>, std::u16string> texts;
  std::u16string& text = texts[{shape, lines}];
  if (!text.empty()) return text;
  if (shape == 0) return text = Text(lines);
  return text = UnevenText(lines, 5, [&](int i) -> std::size_t {
           return shape == 1 ? (i < lines / 2 ? 200 : 20) : (i == 0 ? 3000000 : 20);
         });
}

// One character typed at three quarters of the text (the paragraph three quarters down) and taken
// away again, word wrap off, formatting at once: the model's replacement path with undo and
// EndModifications.
void BM_TypeShape_ours(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const int lines = static_cast<int>(state.range(1));
  TBenchModel model(ShapedText(shape, lines), false);
  TQuendaMemoModel& memo = model.memo;
  const int pos = memo.getParsOffset(lines * 3 / 4) + 10;
  for (auto _ : state) {
    memo.Select(pos, pos);
    memo.SetSelTextBuf(u"x");
    memo.Select(pos, pos + 1);
    memo.SetSelTextBuf(nullptr);
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_TypeShape_ours)
    ->ArgsProduct({{0, 1, 2}, {1000, kFull}})
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

// ---- Find ----------------------------------------------------------------------------------------------

void Find(benchmark::State& state, bool matchCase) {
  const int lines = static_cast<int>(state.range(0));
  TBenchMemo b(lines, false);
  const UnicodeString needle(matchCase ? kNeedle : u"QUIXOTRY");
  for (auto _ : state) {
    b.memo.SelectFound(0, 0);
    if (!FindTextP(&b.memo, needle, true, true, false, matchCase)) state.SkipWithError("not found");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(Text(lines).size() * 2) * state.iterations());
}

void BM_Find_ours(benchmark::State& state) { Find(state, true); }
BENCHMARK(BM_Find_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);
void BM_FindNoCase_ours(benchmark::State& state) { Find(state, false); }
BENCHMARK(BM_FindNoCase_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_Find_u16find(benchmark::State& state) {
  const std::u16string& text = Text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const std::size_t at = std::u16string_view(text).find(kNeedle);
    if (at == std::u16string_view::npos) state.SkipWithError("not found");
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * 2) * state.iterations());
}
BENCHMARK(BM_Find_u16find)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMillisecond);

// Random keys through the memo's keyboard logic in the middle of the text: moves in four
// directions, Home and End, typed letters and Backspace (as many as letters, so the text stays
// the same size), each with the caret update and scrolling into view.
constexpr std::uint16_t kKeyScript[] = {qvkRight, qvkDown, 'a', qvkLeft, qvkUp, 'b', qvkEnd, qvkBack,
                                        qvkHome,  qvkDown, 'c', qvkRight, qvkBack, qvkUp, qvkBack, qvkRight};

void BM_Keys_ours(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TBenchModel b(lines, true);
  TqdMemoInput input(b.memo);
  b.memo.setSelStart(b.memo.getParsOffset(lines / 2) + 5);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::uint16_t key = kKeyScript[i++ % std::size(kKeyScript)];
    if (key >= 'a') {
      input.KeyPress(static_cast<char16_t>(key));
    } else {
      std::uint16_t k = key;
      input.KeyDown(k, 0);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Keys_ours)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// The same keys on the lines as strings with a (line, column) caret.
void BM_Keys_vector(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TVectorModel v(count);
  int line = count / 2, col = 5;
  std::size_t i = 0;
  for (auto _ : state) {
    std::u16string& text = v.lines[static_cast<std::size_t>(line)];
    switch (kKeyScript[i++ % std::size(kKeyScript)]) {
      case qvkRight: col = std::min<int>(col + 1, static_cast<int>(text.size())); break;
      case qvkLeft: col = std::max(col - 1, 0); break;
      case qvkDown: line = std::min(line + 1, count - 1); break;
      case qvkUp: line = std::max(line - 1, 0); break;
      case qvkHome: col = 0; break;
      case qvkEnd: col = static_cast<int>(text.size()); break;
      case qvkBack:
        if (col > 0 && col <= static_cast<int>(text.size())) text.erase(static_cast<std::size_t>(--col), 1);
        break;
      default:
        col = std::min<int>(col, static_cast<int>(text.size()));
        text.insert(static_cast<std::size_t>(col++), 1, u'x');
        break;
    }
    col = std::min<int>(col, static_cast<int>(v.lines[static_cast<std::size_t>(line)].size()));
    benchmark::DoNotOptimize(col);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Keys_vector)->Arg(kFull)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// ---- Display lines on uneven wrapped text ---------------------------------------------------------

// Paragraphs of words for the display-line cases, wrapped at 600 pixels: shape 0 even (the
// benchmark's lines of 20 to 60 characters), shape 1 uneven (the first half 2,000 characters, the
// second half 20), where an estimate proportional to the lines lands far from the paragraph.
const std::u16string& WrappedText(int shape) {
  static std::u16string texts[2];
  std::u16string& text = texts[shape];
  if (!text.empty()) return text;
  if (shape == 0) return text = Text(kFull);
  return text = UnevenText(kFull, 9, [](int i) -> std::size_t { return i < kFull / 2 ? 2000 : 20; });
}

// One model per shape, word wrap on, formatted at once (kept between the cases).
TBenchModel& WrappedModel(int shape) {
  static std::unique_ptr<TBenchModel> models[2];
  if (!models[shape]) models[shape] = std::make_unique<TBenchModel>(WrappedText(shape), true);
  return *models[shape];
}

// Random display lines looked up by a navigator, as painting and scrolling do: ours searches the
// paragraphs' first lines; walk is the walk by first lines from the proportional estimate that
// it replaced.
void LineLookups(benchmark::State& state, bool walk) {
  TQuendaMemoModel& memo = WrappedModel(static_cast<int>(state.range(0))).memo;
  TParagraphsList* list = memo.Paragraphs();
  TQuendaNavigatorU nav(nullptr);
  nav.SetMemo(&memo);
  std::mt19937 rng(11);
  const int lines = list->VisibleLineCount(), count = list->Count();
  for (auto _ : state) {
    const int line = static_cast<int>(rng() % static_cast<unsigned>(lines));
    if (walk) {
      int p = std::clamp(static_cast<int>(std::int64_t{count - 1} * line / lines), 0, count - 1);
      while (p > 0 && list->ParFirstLine(p) > line) --p;
      while (p < count - 1 && list->ParFirstLine(p) + list->VisibleLinesOf(p) <= line) ++p;
      nav.setParNb(p);
      nav.SetParLine(line - list->ParFirstLine(p));
    } else {
      nav.setVisibleLineNumber(line);
    }
    benchmark::DoNotOptimize(nav.Pos());
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_LineLookup_ours(benchmark::State& state) { LineLookups(state, false); }
BENCHMARK(BM_LineLookup_ours)->Arg(0)->Arg(1)->Repetitions(3)->Unit(benchmark::kMicrosecond);
void BM_LineLookup_walk(benchmark::State& state) { LineLookups(state, true); }
BENCHMARK(BM_LineLookup_walk)->Arg(0)->Arg(1)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// Page Down and Page Up in turn through the keyboard logic, a quarter down the text, each with the
// lookups its paint makes (every line of the view found by a navigator).
void BM_PageKey_ours(benchmark::State& state) {
  TBenchModel& model = WrappedModel(static_cast<int>(state.range(0)));
  TQuendaMemoModel& memo = model.memo;
  TqdMemoInput input(memo);
  memo.SetScrollTime(0);
  memo.setSelStart(memo.getParsOffset(kFull / 4));
  memo.ScrollInView();
  TQuendaNavigatorU paint(nullptr);
  paint.SetMemo(&memo);
  bool down = true;
  for (auto _ : state) {
    std::uint16_t key = down ? qvkNext : qvkPrior;
    input.KeyDown(key, 0);
    down = !down;
    const int top = memo.getTopLine();
    for (int line = top; line < top + memo.VisibleLines(); ++line) {
      paint.setVisibleLineNumber(line);
      benchmark::DoNotOptimize(paint.Pos());
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageKey_ours)->Arg(0)->Arg(1)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// Keeps each case's best time per iteration and per item over its repetitions, then prints
// ours / reference and the figures the goals are stated in.
class TGoalReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // The best of the repetitions: this machine is shared, and slower runs only measure that.
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (!seconds_.count(name) || seconds < seconds_[name]) seconds_[name] = seconds;
      const auto slice = run.counters.find("longest_slice_ms");
      if (slice != run.counters.end()) longestSlice_ = std::max(longestSlice_, slice->second.value);
      const auto items = run.counters.find("items_per_second");
      if (items != run.counters.end() && items->second.value > 0 &&
          (!perItem_.count(name) || 1.0 / items->second < perItem_[name]))
        perItem_[name] = 1.0 / items->second;
    }
  }

  void PrintGoals() const {
    std::printf("\n");
    const double mb = Megabytes(kFull);
    auto time = [this](const char* name) {
      const auto it = seconds_.find(name);
      return it == seconds_.end() ? 0.0 : it->second;
    };
    auto item = [this](const char* name) {
      const auto it = perItem_.find(name);
      return it == perItem_.end() ? 0.0 : it->second;
    };
    auto ratio = [&](const char* ours, const char* reference) {
      if (time(ours) > 0 && time(reference) > 0)
        std::printf("ratio %s / %s: %.2f\n", ours, reference, time(ours) / time(reference));
    };
    ratio("BM_Load_ours/100000", "BM_Load_split/100000");
    ratio("BM_LoadFormat_ours/100000", "BM_LoadFormat_split/100000");
    ratio("BM_Find_ours/100000", "BM_Find_u16find/100000");
    std::printf("load: %.2f ms per MB (goal 4)\n", time("BM_Load_ours/100000") * 1e3 / mb);
    std::printf("load, format and highlight: %.2f ms per MB (goal 40)\n",
                time("BM_LoadFormatHighlight_ours/100000") * 1e3 / mb);
    std::printf("find: %.3f ms per MB (goal 1); without case: %.3f ms per MB (goal 3)\n",
                time("BM_Find_ours/100000") * 1e3 / mb, time("BM_FindNoCase_ours/100000") * 1e3 / mb);
    const double t1 = item("BM_TypeChar_ours/1000"), t100 = item("BM_TypeChar_ours/100000");
    std::printf(
        "typed character: %.2f us at 1k, %.2f us at 10k, %.2f us at 100k lines (goal 3; 100k / 1k %.2f, goal 1.5)\n",
        t1 * 1e6, item("BM_TypeChar_ours/10000") * 1e6, t100 * 1e6, t1 > 0 ? t100 / t1 : 0.0);
    std::printf("line break at 100k lines: %.3f ms (goal 0.3)\n", item("BM_BreakLine_ours/100000") * 1e3);
    for (const char* lines : {"1000", "10000", "100000"})
      ratio(("BM_ModelType_ours/" + std::string(lines)).c_str(), ("BM_ModelType_vector/" + std::string(lines)).c_str());
    const double m1 = item("BM_ModelType_ours/1000"), m100 = item("BM_ModelType_ours/100000");
    std::printf("model, typed character with undo and EndModifications: %.2f us at 1k, %.2f us at 10k, %.2f us at "
                "100k lines (goal 5; 100k / 1k %.2f, goal 1.5)\n",
                m1 * 1e6, item("BM_ModelType_ours/10000") * 1e6, m100 * 1e6, m1 > 0 ? m100 / m1 : 0.0);
    std::printf("model, typed character in the widest line, word wrap off: %.2f us at 100k lines (goal 5)\n",
                item("BM_ModelTypeWidest_ours/100000") * 1e6);
    ratio("BM_UndoRedo_ours/100000", "BM_UndoRedo_vector/100000");
    std::printf("model, edits, undos and redos: %.2f us each at 100k lines (goal 5)\n",
                item("BM_UndoRedo_ours/100000") * 1e6);
    std::printf("model, one grouped undo of 10,000 edits: %.2f ms (goal 50)\n",
                time("BM_GroupUndo_ours/100000") * 1e3);
    ratio("BM_ModelLoad_ours/100000", "BM_LoadFormat_split/100000");
    std::printf("model, load in umImmediate: %.2f ms per MB (goal 50)\n", time("BM_ModelLoad_ours/100000") * 1e3 / mb);
    ratio("BM_Keys_ours/100000", "BM_Keys_vector/100000");
    std::printf("keys through the keyboard logic: %.2f us each at 100k lines (goal 5)\n",
                item("BM_Keys_ours/100000") * 1e6);
    std::printf("model, background: longest slice %.2f ms (goal 25 plus one paragraph)\n", longestSlice_);
    for (const char* shape : {"0", "1"})
      ratio(("BM_LineLookup_ours/" + std::string(shape)).c_str(), ("BM_LineLookup_walk/" + std::string(shape)).c_str());
    const double evenPage = item("BM_PageKey_ours/0"), unevenPage = item("BM_PageKey_ours/1");
    std::printf(
        "display-line lookup, wrapped at 600 px: %.3f us on even text, %.3f us on uneven text (the walk: "
        "%.3f us, %.3f us)\n",
        item("BM_LineLookup_ours/0") * 1e6, item("BM_LineLookup_ours/1") * 1e6, item("BM_LineLookup_walk/0") * 1e6,
        item("BM_LineLookup_walk/1") * 1e6);
    std::printf(
        "page key with its paint's lookups: %.2f us on even text, %.2f us on uneven text (uneven / even %.2f, "
        "goal 3)\n",
        evenPage * 1e6, unevenPage * 1e6, evenPage > 0 ? unevenPage / evenPage : 0.0);
    std::printf("model, a block of 11 folded and opened at 100k lines: %.2f us (no goal)\n",
                time("BM_ModelFold_ours/100000") * 1e6);
    std::printf("model, 100k lines pasted into 1k in the background mode: %.2f ms (no goal)\n",
                time("BM_ModelPaste_ours/100000") * 1e3);
    // Typing at three quarters of uneven texts, word wrap off.
    const char* shapes[] = {"even lines", "first half 200 characters", "first paragraph 3,000,000 characters"};
    const double even = item("BM_TypeShape_ours/0/100000");
    for (int shape = 0; shape < 3; ++shape) {
      const std::string name = "BM_TypeShape_ours/" + std::to_string(shape) + "/";
      const double small = item((name + "1000").c_str()), large = item((name + "100000").c_str());
      std::printf("typed character, %s: %.2f us at 1k, %.2f us at 100k lines (100k / 1k %.2f, goal 2; against even "
                  "text %.2f, goal 1.5)\n",
                  shapes[shape], small * 1e6, large * 1e6, small > 0 ? large / small : 0.0,
                  even > 0 ? large / even : 0.0);
    }
  }

private:
  std::map<std::string, double> seconds_;
  std::map<std::string, double> perItem_;
  double longestSlice_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TGoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals();
  benchmark::Shutdown();
  return 0;
}
