// The key lists' persistent forms. Odd first byte: the rest is a form text with the lists'
// "Strings" and "Keys" (as the program's forms carry them), read or refused with an exception;
// what reads writes a text that reads back the same. Even: the rest is ini lines for both lists,
// loaded or refused with EConvertError; what loads saves lines that load back the same.
#include "tests/components/memo/KeyListsHolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

bool SameKeywords(const TKeywordList& a, const TKeywordList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    const TKeywordInfo& x = a.getKeyList()[static_cast<std::size_t>(i)];
    const TKeywordInfo& y = b.getKeyList()[static_cast<std::size_t>(i)];
    if (!(x.Keyword == y.Keyword) || !(x.Options == y.Options) || x.Style != y.Style || x.Context != y.Context ||
        x.Cursor != y.Cursor || x.Backgnd != y.Backgnd || x.Foregnd != y.Foregnd)
      return false;
  }
  return true;
}

bool SameKeys(const TStartStopKeyList& a, const TStartStopKeyList& b, bool extras) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    const StartStopInfo* x = a.Item(i);
    const StartStopInfo* y = b.Item(i);
    if (!(x->StartKeyText() == y->StartKeyText()) || !(x->StopKeyText() == y->StopKeyText()) ||
        x->Options != y->Options || x->Style != y->Style || x->Context != y->Context || x->Cursor != y->Cursor ||
        x->Backgnd != y->Backgnd || x->Foregnd != y->Foregnd || x->SsOptions != y->SsOptions ||
        x->SameStart != y->SameStart)
      return false;
    if (extras && (x->Extra1 != y->Extra1 || x->Extra2 != y->Extra2 || x->Extra3 != y->Extra3)) return false;
  }
  return true;
}

void FormText(std::string_view text) {
  static const bool registered = (RegisterClass(TKeyListsHolder::StaticClass()), true);
  (void)registered;
  std::unique_ptr<TComponent> form;
  try {
    form.reset(ReadComponentText(text, nullptr));
  } catch (const Exception&) {
    return;
  }
  auto* holder = dynamic_cast<TKeyListsHolder*>(form.get());
  if (!holder) return;
  std::unique_ptr<TComponent> again(ReadComponentText(WriteComponentText(holder), nullptr));
  auto* back = static_cast<TKeyListsHolder*>(again.get());
  if (!SameKeywords(*holder->Keywords(), *back->Keywords())) __builtin_trap();
  if (!SameKeys(*holder->StartStopKeys(), *back->StartStopKeys(), true)) __builtin_trap();
}

void IniLines(std::string_view text) {
  TStringList lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.Add(AnsiString(std::string(text.substr(start, end - start))));
    start = end + 1;
  }
  TKeywordList keywords;
  TStartStopKeyList keys;
  try {
    keywords.LoadFromIniStrings(&lines);
    keys.LoadFromIniStrings(&lines);
  } catch (const EConvertError&) {
    return;
  }
  TStringList savedWords, savedKeys;
  try {
    keywords.SaveToIniStrings(&savedWords);
    keys.SaveToIniStrings(&savedKeys);
  } catch (const EConvertError&) {
    return;  // a key with a line break: refused, as it could not be read back
  }
  TKeywordList wordsBack;
  TStartStopKeyList keysBack;
  wordsBack.LoadFromIniStrings(&savedWords);
  keysBack.LoadFromIniStrings(&savedKeys);
  if (!SameKeywords(keywords, wordsBack)) __builtin_trap();
  if (!SameKeys(keys, keysBack, false)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) FormText(text);
  else IniLines(text);
  return 0;
}
