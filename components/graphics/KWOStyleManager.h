// The style manager (TKWOStyleManager): named styles, each a set of property values, kept as the
// sections of a memory INI and written into the published properties of any component.
//
// The style data, as it is streamed, saved and loaded, is the INI text:
//   [(Default)]                      the root of every style
//   Color:TColor=clBtnFace           key: the property's path, ":" and its declared type name
//   [Blue]                           a name without "|" inherits from (Default)
//   Font.Color:TColor=clBlue
//   Font.Style:TFontStyles=[fsBold]  sets as their text, integers and enumerations in decimal
//   [Blue|Flat]                      the part before the last "|" names the parent: Blue
//   Glyph:TBitmap=424D3E...          bitmaps and icons as hexadecimal pairs
//   [Blue|TKWOButton]                a class style: chosen for a TKWOButton when Blue is applied
//   [Blue.hot]                       a state style, kept beside Blue and out of the names list
// Names of sections and keys compare without regard to case. The key "_StyleKind:integer" is
// reserved and never applied. A key's path walks published sub-objects (not components); a key
// whose path, property or type name does not fit the target is skipped, and so is an enumeration
// value out of its range.
//
// Applying a style writes the chain of the style's ancestors, (Default) first, into the target: a
// value of a later style replaces the earlier one. A conversion error of a value (a bad colour name,
// set text or number) reaches the caller; the values before it are written, and the target's update
// bracket is closed on every path.
//
// Changes: every write, erase, rename, load and clear refreshes the names list and tells the
// registered links (TKWOBaseController), except inside BeginUpdate/EndUpdate, where writes only mark
// the change and the last EndUpdate refreshes and tells once.
#pragma once

#include "components/graphics/KWOBaseController.h"
#include "components/runtime/KWOIniCtrl.h"

#include <cstdint>
#include <memory>

// The suffixes that make a style a state style, compared without regard to case; a suffix counts at
// the end of the name or of one of its "|" parts ("Blue.hot", "Blue.hot|Flat"; not "Photo.hotel").
inline constexpr const char* StateStyleNames[] = {".focused",  ".hot",       ".pressed", ".modified",
                                                  ".readonly", ".wrongdata", ".disabled"};
// The root of every chain of styles.
inline constexpr const char* KWODefaultStyleName = "(Default)";

class TKWOStyleManager : public TKWOBaseController {
  KESTRUM_CLASS(TKWOStyleManager, TKWOBaseController)

public:
  // Empty, whatever file the store's name would point at.
  explicit TKWOStyleManager(TComponent* owner);
  ~TKWOStyleManager() override;

  // ---- changes ----
  // Nest; the last EndUpdate refreshes the names and tells the links once (TriggerChange).
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // Unless loading: the names list is refilled, then the controller's OnChange and links are told.
  virtual void TriggerChange();
  void Loaded() override;
  // Removes every style.
  void Clear();

  // ---- names ----
  // The sorted names of the styles that are not state styles, as of the last refresh.
  const TStringList* StyleNames() const { return names_.get(); }
  // Every section name, state styles included; List is cleared first.
  void GetStyleNames(TStrings* list);
  // The keys of a style (with their ":type" suffixes); List is cleared first.
  void GetProperties(const AnsiString& style, TStrings* list);
  static bool IsStateStyle(const AnsiString& name);
  // Not empty, not ".", and no "|".
  static bool IsValidStyleName(const AnsiString& name);

  // ---- values: the key is prop + ":" + typeName ----
  // Colours ("TColor") through the store's colour text, dates ("TDateTime") through its date text.
  void WritePropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName, int value);
  void WritePropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName, double value);
  void WritePropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                      const AnsiString& value);
  // The whole content of the stream, as hexadecimal pairs.
  void WritePropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName, TStream* value);
  // A missing value reads as 0 / empty; a stored text that does not convert raises EConvertError.
  void ReadPropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName, int& value);
  void ReadPropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName, double& value);
  void ReadPropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName, AnsiString& value);
  // The bytes are written into the stream at its position.
  void ReadPropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                     TMemoryStream* value);
  bool PropValueExists(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName);
  void EraseProperty(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName);
  // Every style but (Default) named name, or name followed by "|" or "." and more: EraseStyle("Blue")
  // takes Blue, Blue|Flat and Blue.hot, not Bluegreen. RenameStyle gives them newName in its place.
  void EraseStyle(const AnsiString& name);
  void RenameStyle(const AnsiString& oldName, const AnsiString& newName);

  // ---- applying ----
  // With inherit, the chain of the chosen style ((Default) first) is written into target; without,
  // the style's own values only. The style chosen: a class style of target's class (or of an ancestor,
  // below TControl) under styleName when there is one, else styleName; with an empty or unknown
  // styleName, a class style of the class itself ("TKWOButton", "Blue|TKWOButton"). A non-empty prefix
  // becomes the parent: prefix + "|" + the chosen style.
  virtual void ApplyStyle(TPersistent* target, const AnsiString& styleName, bool inherit, const AnsiString& prefix);
  // Writes the values of one style into target, inside target's update bracket (a sub-object's, or a
  // control's IKWOUpdateBracket).
  void DoApplyStyle(TPersistent* target, const AnsiString& section);

  // ---- streams and files: the INI text, lines ending in CR LF ----
  // Replaces every style by the stream's; then TriggerChange.
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream);
  // The file is read with writers kept out, and replaced in one step.
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);

  // The binary property "Style" (the stream's content), stored when there is at least one line.
  void DefineProperties(TFiler* filer) override;

protected:
  // Another style manager receives a copy of the styles inside its update bracket.
  void AssignTo(TPersistent* dest) override;

private:
  struct Cache;
  AnsiString key(const AnsiString& prop, const AnsiString& typeName) const { return prop + ":" + typeName; }
  TKWOMemIniFile* ini() const { return store_->MemIniFile(); }
  // After every change of the store: the cached values go; outside a bracket, TriggerChange.
  void changed();
  void readStyle(TStream* stream);
  void writeStyle(TStream* stream);
  // The style that ApplyStyle writes for target (step before the chain).
  AnsiString chooseStyle(TPersistent* target, const AnsiString& styleName) const;

  std::unique_ptr<TStringList> names_;
  std::unique_ptr<TKWOIniCtrl> store_;
  int updateCount_ = 0;
  std::unique_ptr<Cache> cache_;
};

// Loads a bitmap or icon held by a property from the bytes of a style value; false for an object that
// is neither (the Windows build has them; natively there are none).
bool KWOStyleLoadGraphic(TObject* graphic, TStream* stream);
// Whether a class is TBitmap or TIcon or derives from one of them.
bool KWOStyleIsGraphicClass(TClass cls);
