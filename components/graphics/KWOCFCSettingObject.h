// The face controller's setting objects: the kinds of setting a state may hold and their classes, the
// three small setting classes (a colour, the transparency and XP-look switches, a style name), and the
// pool (TKWOCFCSettingObjects) that owns a controller's setting objects under unique names.
//
// Kinds and classes: cfcFont TFont, cfcFont3D TKWO3DCaption, cfcFontFX TKWOFxCaption, cfcFillObject
// TKWOFillObject, cfcBitmapEffect TKWOBitmapEffectObject, cfcBevel TKWOBevel, cfcColor TKWOColorObject,
// cfcCtlSettings TKWOCtlSettings, cfcStyle TKWOStyleObject. A build knows the classes it has: every
// one in the windows build; natively all but the font, the fill and the bitmap effect, whose classes
// need the class library's graphics. The classes are registered by name on first use of the table,
// so that streams can name them.
//
// The pool in a stream is a component of the class library's form text:
//   object TKWOCFCSettingObjects
//     Contents = (
//       ('TKWOColorObject' 'Hot colour')       the class and the name of each object,
//       <item Color = clRed end>                then its stored properties
//       ('TKWOCtlSettings' 'TKWOCtlSettings0')
//       <item CtlXP = False end>)
//   end
// A class that is not registered raises EClassNotFound, anything else malformed EReadError; a pool
// that fails to read keeps what it had.
#pragma once

#include "classlib/core/Colors.h"
#include "components/runtime/KWOObject.h"

#include <memory>

KESTRUM_ENUM(TKWOCFCSettingObjectKind, cfcUnknown, cfcFont, cfcFont3D, cfcFontFX, cfcFillObject, cfcBitmapEffect,
             cfcBevel, cfcColor, cfcCtlSettings, cfcStyle)

// The class of a kind, null for cfcUnknown and for a class this build does not have.
TClass KWOCFCGetSettingsClass(TKWOCFCSettingObjectKind kind);
// The kind of exactly this class (a descendant is cfcUnknown).
TKWOCFCSettingObjectKind KWOCFCGetSettingsKindClass(TClass cls);
// The kind of an object's class, found by the class's name.
TKWOCFCSettingObjectKind KWOCFCGetSettingsKindObject(TObject* object);
// A new object of the kind's class, owned by the caller; null when there is none.
TPersistent* KWOCFCCreateSettingsObject(TKWOCFCSettingObjectKind kind);
// Adds a kind's class to the table (the build's own parts do, on first use of the table).
void KWOCFCRegisterSettingsClass(TKWOCFCSettingObjectKind kind, TClass cls, TPersistent* (*create)());

// ---------------------------------------------------------------------------------------------
// The small setting classes
// ---------------------------------------------------------------------------------------------

// A back colour.
class TKWOColorObject : public TKWOObject {
  KESTRUM_CLASS(TKWOColorObject, TKWOObject)

public:
  explicit TKWOColorObject(TPersistent* owner) : TKWOObject(owner) {}
  void Assign(TPersistent* source) override;

  TColor Color() const { return color_; }
  void SetColor(TColor value);

private:
  TColor color_ = clBtnFace;
};

// Transparency and the XP look.
class TKWOCtlSettings : public TKWOObject {
  KESTRUM_CLASS(TKWOCtlSettings, TKWOObject)

public:
  explicit TKWOCtlSettings(TPersistent* owner) : TKWOObject(owner) {}
  void Assign(TPersistent* source) override;
  // "Transp.: False, CtlXP: True"
  AnsiString GetSetStr() override;

  // Index 0 Transparent, 1 CtlXP; other indexes read false and write nothing.
  bool GetBoolean(int index) const;
  void SetBoolean(int index, bool value);
  bool Transparent() const { return transparent_; }
  bool CtlXP() const { return ctlXP_; }

private:
  bool transparent_ = false;
  bool ctlXP_ = true;
};

// A style of the controller's style manager, for one state.
class TKWOStyleObject : public TKWOObject {
  KESTRUM_CLASS(TKWOStyleObject, TKWOObject)

public:
  explicit TKWOStyleObject(TPersistent* owner) : TKWOObject(owner) {}
  void Assign(TPersistent* source) override;

  const AnsiString& StyleName() const { return styleName_; }
  void SetStyleName(const AnsiString& value);

private:
  AnsiString styleName_;
};

// ---------------------------------------------------------------------------------------------
// The pool
// ---------------------------------------------------------------------------------------------

// Setting objects by name. The pool owns them; names are unique (compared without regard to case).
class TKWOCFCSettingObjects : public TComponent {
  KESTRUM_CLASS(TKWOCFCSettingObjects, TComponent)

public:
  explicit TKWOCFCSettingObjects(TComponent* owner);
  ~TKWOCFCSettingObjects() override;

  // Takes object under name and returns its index: an empty name becomes UniqueName(the class's name),
  // a name in use UniqueName(name). Null: -1; an object the pool has already: its index.
  int Add(TPersistent* object, const AnsiString& name);
  // A new object of the kind's class under a new name; -1 for a kind without a class.
  int Add(TKWOCFCSettingObjectKind kind);
  void Insert(int index, TPersistent* object, const AnsiString& name);
  // Takes the object out and frees it; nothing when it is not in the pool.
  void Remove(TPersistent* object);
  void Clear();

  int Count() const { return list_->Count(); }
  TPersistent* Items(int index) const;
  int IndexOf(const AnsiString& name) const { return list_->IndexOf(name); }
  int IndexOfObject(TObject* object) const { return list_->IndexOfObject(object); }
  // Empty when the object is not in the pool.
  AnsiString NameOfObject(TObject* object) const;
  // The first index from start on whose object is of exactly that class (exact) or of it or a
  // descendant; -1 when none.
  int FindInstanceOf(TClass cls, bool exact, int start) const;
  AnsiString ObjName(int index) const { return list_->Get(index); }
  // An object's own name leaves it as it is; a name in use by another becomes UniqueName(name), an
  // empty one UniqueName(the class's name).
  void SetObjName(int index, const AnsiString& name);
  // base followed by the smallest number from 0 that makes no name in use: "TKWOBevel0".
  AnsiString UniqueName(const AnsiString& base) const;

  // Copies of another pool's objects under the same names, in place of these.
  void Assign(TPersistent* source) override;
  // Moves every object of other into this pool, in place of these; other is left empty.
  void TakeFrom(TKWOCFCSettingObjects* other);

  // The pool as form text (see the top of this file). Reading replaces the objects only once the
  // whole text is read.
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream);
  // The file is read with writers kept out, and replaced in one step.
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);
  // The form text itself.
  void LoadFromText(std::string_view text);
  std::string SaveToText();

  // The list property "Contents", stored when the pool holds an object.
  void DefineProperties(TFiler* filer) override;

private:
  void readContents(TReader* reader);
  void writeContents(TWriter* writer);

  std::unique_ptr<TStringList> list_;  // names, with the objects
};
