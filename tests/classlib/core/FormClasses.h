// Small component classes that exercise every kind of published property, defined properties,
// parents, frames and handlers, for the tests of the form reader and writer.
#pragma once

#include "classlib/core/Streaming.h"
#include "classlib/core/TypInfo.h"

#include <string>
#include <vector>

namespace formtest {

KESTRUM_ENUM(TAlignment, taLeft, taCenter, taRight)
KESTRUM_ENUM(TSide, sdLeft, sdTop, sdRight, sdBottom)
using TSides = TSet<TSide>;

inline constexpr int clRed = 0x0000FF;
inline constexpr int clBtnFace = static_cast<int>(0x8000000F);
inline const TIdentMapEntry ColorIdents[] = {{clRed, "clRed"}, {clBtnFace, "clBtnFace"}};

// Every live control, so that tests see what a failed read left behind.
inline int LiveControls = 0;
// What Loaded saw, in order ("Name:Buddy").
inline std::vector<std::string> LoadedLog;

class TFont : public TPersistent {
  KESTRUM_CLASS(TFont, TPersistent)
public:
  int Height() const { return height_; }
  void SetHeight(int h) { height_ = h; }
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& n) { name_ = n; }

private:
  int height_ = -11;
  AnsiString name_ = "Tahoma";
};

class TControl;

class TColumn : public TCollectionItem {
  KESTRUM_CLASS(TColumn, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  int Width = 50;
  AnsiString Title;
  TControl* Link = nullptr;  // a reference held by a collection item
};

class TControl : public TComponent {
  KESTRUM_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* parent) override { parent_ = parent; }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void Loaded() override;
  void DefineProperties(TFiler* filer) override;

  int Left = 0;
  AnsiString Caption;
  UnicodeString Hint;
  TAlignment Alignment = taLeft;
  TSides Sides{sdLeft, sdTop};
  double Ratio = 0;
  bool Visible = true;
  char Accel = 0;
  std::int64_t Big = 0;
  int Color = clBtnFace;
  TFont* Font() const { return font_; }
  TStringList* Items() const { return items_; }
  TCollection* Columns() const { return columns_; }
  TControl* Buddy = nullptr;
  TNotifyEvent OnClick;
  TClosure<void(TObject*, int)> OnChanged;
  // Kept by DefineProperties: "Data" (binary), "Points" (a list of integers), "OldStyle" (read only).
  std::string Data;
  std::vector<int> Points;
  AnsiString OldStyle;
  // Whether Caption was last set with csLoading and csReading on.
  bool CaptionSetWhileReading = false;

private:
  void SetCaption(const AnsiString& caption);
  const AnsiString& GetCaption() const { return Caption; }
  void ReadPoints(TReader* reader);
  void WritePoints(TWriter* writer);

  TComponent* parent_ = nullptr;
  TFont* font_;
  TStringList* items_;
  TCollection* columns_;
};

// A control that may not be created from a form (no constructor taking the owner alone).
class TFixedControl : public TControl {
  KESTRUM_CLASS(TFixedControl, TControl)
public:
  TFixedControl(TComponent* owner, int number) : TControl(owner), Number(number) {}
  int Number;
};

// A form: lists its parentless components and the controls it parents; has handlers.
class TForm : public TComponent {
  KESTRUM_CLASS(TForm, TComponent)
public:
  explicit TForm(TComponent* owner) : TComponent(owner) {}
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  void ButtonClick(TObject* sender) { Clicks.push_back(sender); }
  void OtherClick(TObject*) {}
  void ValueChanged(TObject*, int value) { Changes.push_back(value); }
  std::vector<TObject*> Clicks;
  std::vector<int> Changes;
  // Published fields, pointed at the components of those names.
  TControl* Panel = nullptr;
  TForm* Sub = nullptr;
};

// A frame: its components are its own, laid out by its form file TFRAMEROW (resources/FrameRow.form).
class TFrameRow : public TForm {
  KESTRUM_CLASS(TFrameRow, TForm)
public:
  explicit TFrameRow(TComponent* owner);
  TComponent* GetChildOwner() override { return this; }
  void RowClick(TObject*) {}
};

// Registers the classes by name.
void RegisterFormClasses();

}  // namespace formtest
