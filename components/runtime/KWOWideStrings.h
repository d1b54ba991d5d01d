// Lists of UTF-16 strings with an object per item: the abstract TKWOWideStrings, the sorted or
// unsorted TKWOWideStringList, the array-backed TKWOWideStringArray, and the adapters between
// them and the class library's 8-bit TStrings.
//
// Text files and streams are read with byte-order-mark detection and written in UTF-16 (either
// byte order), UTF-8, UTF-7 or Windows-1251. Form files keep a list as the property "Strings".
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"
#include "components/runtime/KWOArray.h"
#include "components/runtime/KWOFiles.h"
#include "components/runtime/KWOUnicode.h"

#include <cstdint>
#include <vector>

enum TKWOStringsUnicodeFormat : std::uint8_t { sufUTF16BE, sufUTF16LE, sufUTF8, sufUTF7 };
// The byte-order mark of a format.
inline TKWOBOM KWOFormatBOM(TKWOStringsUnicodeFormat format) { return static_cast<TKWOBOM>(format + 3); }

class TKWOWideStrings : public TPersistent {
  KESTRUM_CLASS(TKWOWideStrings, TPersistent)

public:
  TKWOWideStrings();

  // Another TKWOWideStrings or a TStrings: strings and objects copied after Clear.
  void Assign(TPersistent* source) override;
  // The property "Strings" of form files, stored when the list has items.
  void DefineProperties(TFiler* filer) override;

  virtual UnicodeString Get(int index) const = 0;
  virtual int GetCapacity() const { return GetCount(); }
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int index) const;
  // Every item followed by LineBreak, but the last.
  virtual UnicodeString GetTextStr() const;
  virtual void Put(int index, const UnicodeString& s);
  virtual void PutObject(int index, TObject* object);
  virtual void SetCapacity(int capacity);
  // Clear, then one item per line: CR LF, CR and LF each end a line (CR CR gives an empty
  // line); a final line break adds no item; the text ends at a unit 0.
  virtual void SetTextStr(const UnicodeString& text);
  virtual int CompareStrings(const UnicodeString& a, const UnicodeString& b) const;
  virtual int Add(const UnicodeString& s);
  virtual int AddObject(const UnicodeString& s, TObject* object);
  virtual void AddStrings(TKWOWideStrings* strings);
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int index1, int index2);
  // The text as a zero-terminated buffer to free with KWOWideStrDispose.
  virtual char16_t* GetText() const;
  virtual int IndexOf(const UnicodeString& s) const;
  virtual int IndexOfName(const UnicodeString& name) const;
  virtual void Insert(int index, const UnicodeString& s) = 0;
  // The encodings and marks as LoadFromStream and SaveToStream, through TKWOFileStream, so that any
  // UTF-16 name works; a missing file raises EFOpenError. Saving writes a mark (SaveBOM is set for
  // the call) and replaces the file in one step (KWOWriteFileAtomically).
  virtual void LoadFromFile(const UnicodeString& fileName);
  // Reads the rest of the stream, after Clear. A mark is detected (UTF-32, UTF-16, UTF-8, UTF-7):
  // without Unicode the bytes after it are Windows-1251; with Unicode, a text without a mark is
  // in UnicodeFormat. UTF-8 that is illegal is taken as Windows-1251.
  virtual void LoadFromStream(TStream* stream);
  virtual void Move(int curIndex, int newIndex);
  virtual void SaveToFile(const UnicodeString& fileName);
  // Writes GetTextStr in UnicodeFormat (Unicode set; a mark first with SaveBOM) or in
  // Windows-1251. UTF-8 gets U+FFFD for a surrogate without its partner.
  virtual void SaveToStream(TStream* stream);
  virtual void SetText(const char16_t* text);

  void Append(const UnicodeString& s) { Add(s); }
  void InsertObject(int index, const UnicodeString& s, TObject* object);
  void AddStrings(TStrings* strings);
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // Same count and every string equal, unit by unit.
  bool Equals(const TKWOWideStrings* strings) const;
  int IndexOfObject(TObject* object) const;

  int Count() const { return GetCount(); }
  UnicodeString Strings(int index) const { return Get(index); }
  void SetStrings(int index, const UnicodeString& s) { Put(index, s); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }
  UnicodeString Text() const { return GetTextStr(); }
  void SetTextW(const UnicodeString& text) { SetTextStr(text); }

  // name=value items.
  UnicodeString GetName(int index) const;
  UnicodeString GetValue(const UnicodeString& name) const;
  // An empty value deletes the item of name.
  void SetValue(const UnicodeString& name, const UnicodeString& value);

  // Items separated by commas; an item holding a unit below 33, a quote or a comma is quoted.
  // Reading stops at the first unit 0.
  UnicodeString GetCommaText() const;
  void SetCommaText(const UnicodeString& text);

  // Swaps the bytes of every unit of a zero-terminated buffer in place.
  static void StrSwapByteOrder(char16_t* text);

  bool Unicode = false;
  bool SaveBOM = false;
  // CR LF in both builds: lists keep the Windows text layout.
  UnicodeString LineBreak{u"\r\n"};
  TKWOStringsUnicodeFormat UnicodeFormat = sufUTF16LE;

protected:
  void AssignTo(TPersistent* dest) override;
  // Called with true by the first BeginUpdate and with false by the last EndUpdate.
  virtual void SetUpdateState(bool updating);
  // Raises EStringListError with message formatted with index.
  [[noreturn]] void Error(const char* message, int index) const;
  void ReadData(TReader* reader);
  void WriteData(TWriter* writer);

private:
  int updateCount_ = 0;
};

class TKWOWideStringList;
using TKWOWideStringListSortCompare = int (*)(TKWOWideStringList* list, int index1, int index2);

class TKWOWideStringList : public TKWOWideStrings {
  KESTRUM_CLASS(TKWOWideStringList, TKWOWideStrings)

public:
  TKWOWideStringList();
  ~TKWOWideStringList() override;

  UnicodeString Get(int index) const override;
  int GetCapacity() const override { return capacity_; }
  int GetCount() const override { return static_cast<int>(items_.size()); }
  TObject* GetObject(int index) const override;
  void Put(int index, const UnicodeString& s) override;
  void PutObject(int index, TObject* object) override;
  void SetCapacity(int capacity) override;
  // Without CaseSensitive: the texts in upper case (KWOUnicodeUpper) compared unit by unit.
  int CompareStrings(const UnicodeString& a, const UnicodeString& b) const override;
  // Sorted: at the place Find gives; an existing string is ignored (-2), refused (dupError) or
  // added again (dupAccept).
  int Add(const UnicodeString& s) override;
  int AddObject(const UnicodeString& s, TObject* object) override;
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const UnicodeString& s) const override;
  void Insert(int index, const UnicodeString& s) override;

  virtual void SetSorted(bool sorted);
  virtual void SetCaseSensitive(bool caseSensitive);
  virtual void CustomSort(TKWOWideStringListSortCompare compare);
  // Binary search in the order of CompareStrings, which is the order Sort gives: whether s is
  // present, and the index where it is or would go.
  virtual bool Find(const UnicodeString& s, int& index) const;
  virtual void Sort();

  bool Sorted() const { return sorted_; }
  bool CaseSensitive() const { return caseSensitive_; }
  TDuplicates Duplicates = dupIgnore;

  // The 8-bit delimited form (items in Windows-1251).
  AnsiString GetDelimitedText() const;
  void SetDelimitedText(const AnsiString& text);
  char Delimiter = 0;
  char QuoteChar = 0;
  bool StrictDelimiter = false;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  void SetUpdateState(bool updating) override;
  virtual void Changed();
  virtual void Changing();
  virtual void InsertItem(int index, const UnicodeString& s, TObject* object);

private:
  struct Item {
    UnicodeString text;
    TObject* object = nullptr;
  };
  void checkIndex(int index) const;
  void grow();
  void quickSort(int left, int right, TKWOWideStringListSortCompare compare);

  bool sorted_ = false;
  bool caseSensitive_ = false;
  int capacity_ = 0;
  std::vector<Item> items_;
};

// Items kept as zero-terminated copies with a value each, in a TKWOArray. Comparisons are
// exact. The value is the item's "object" (an integer or a pointer).
class TKWOWideStringArray : public TKWOWideStrings {
  KESTRUM_CLASS(TKWOWideStringArray, TKWOWideStrings)

public:
  TKWOWideStringArray();
  ~TKWOWideStringArray() override;

  UnicodeString Get(int index) const override;
  int GetCount() const override { return items_.Count(); }
  TObject* GetObject(int index) const override;
  void Put(int index, const UnicodeString& s) override;
  void PutObject(int index, TObject* object) override;
  int Add(const UnicodeString& s) override;
  int AddObject(const UnicodeString& s, TObject* object) override;
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const UnicodeString& s) const override;
  void Insert(int index, const UnicodeString& s) override;

  virtual bool Find(const UnicodeString& s, int& index) const;
  virtual void Sort();
  // A flag byte (StoreAssociatedData), an int32 LE count, then per item its counted wide
  // string and, with the flag, its int32 LE value. Both directions use this order.
  virtual void SaveToBinaryStream(TStream* stream);
  // Appends the items of such a stream (existing items stay; a sorted array sorts them in).
  // A count or string the stream cannot hold raises EReadError; a negative string count, the
  // counted-string header error.
  virtual void LoadFromBinaryStream(TStream* stream);

  std::intptr_t AssociatedData(int index) const;
  void SetAssociatedData(int index, std::intptr_t value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  bool StoreAssociatedData = false;
  TDuplicates Duplicates = dupIgnore;

  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

protected:
  void SetUpdateState(bool updating) override;
  virtual void QuickSort(int left, int right);
  virtual void Changed();
  virtual void Changing();
  virtual void TriggerChangingEvent();
  virtual void TriggerChangeEvent();
  virtual void InsertItem(int index, const UnicodeString& s, std::intptr_t value);
  virtual void PutStringEntry(int index, const UnicodeString& s);
  virtual void AddStringEntry(const UnicodeString& s, std::intptr_t value);

private:
  struct Entry {
    char16_t* text;  // KWOWideStrNew copy, null for ""
    std::intptr_t value;
  };
  Entry* entry(int index) const;
  void checkIndex(int index) const;
  void OnItemDelete(TObject* sender, void* item);

  TKWOArray items_;
  bool sorted_ = false;
};

// A TStrings view of a wide list (strings converted to and from Windows-1251). The wide list is
// not owned.
class TKWOStringsProxy : public TStrings {
public:
  explicit TKWOStringsProxy(TKWOWideStrings* strings) : strings_(strings) {}
  int Count() const override { return strings_->Count(); }
  AnsiString Get(int index) const override { return AnsiString(strings_->Get(index)); }
  void Put(int index, const AnsiString& s) override { strings_->Put(index, UnicodeString(s)); }
  TObject* GetObject(int index) const override { return strings_->GetObject(index); }
  void PutObject(int index, TObject* object) override { strings_->PutObject(index, object); }
  void Insert(int index, const AnsiString& s) override { strings_->Insert(index, UnicodeString(s)); }
  void Delete(int index) override { strings_->Delete(index); }
  void Clear() override { strings_->Clear(); }

protected:
  void SetUpdateState(bool updating) override;

private:
  TKWOWideStrings* strings_;
};

// A wide-list view of a TStrings. The TStrings is not owned.
class TKWOAnsiStringsProxy : public TKWOWideStrings {
public:
  explicit TKWOAnsiStringsProxy(TStrings* strings) : strings_(strings) {}
  UnicodeString Get(int index) const override { return UnicodeString(strings_->Get(index)); }
  int GetCount() const override { return strings_->Count(); }
  TObject* GetObject(int index) const override { return strings_->GetObject(index); }
  void Put(int index, const UnicodeString& s) override { strings_->Put(index, AnsiString(s)); }
  void PutObject(int index, TObject* object) override { strings_->PutObject(index, object); }
  void Clear() override { strings_->Clear(); }
  void Delete(int index) override { strings_->Delete(index); }
  void Insert(int index, const UnicodeString& s) override { strings_->Insert(index, AnsiString(s)); }

protected:
  void SetUpdateState(bool updating) override;

private:
  TStrings* strings_;
};
