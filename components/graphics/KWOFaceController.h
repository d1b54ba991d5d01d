// The face controller (TKWOFaceController): a non-visual component that gives a set of controls a look
// per state. It owns a pool of named setting objects (a font, a 3D caption, a fill, a bitmap effect, a
// bevel, a back colour, transparency and XP-look switches, a style name) and the state entries that
// name, per state, the objects that apply in it. A control registered with it asks, whenever it
// paints, for the object of a kind in its current state, which the controller works out from the
// control's answers through the interfaces of KWOFaceControllerIntf.h; with no entry for that state,
// or no object of that kind in it, the control draws with its own settings.
//
// With a style manager, the controller also writes styles into its controls: its StyleName (through
// the manager's chain and class styles) for every control when the styles or the name change, and for
// a control whose state changes, the style object of that state's entry (as the chain's parent).
//
// A state file holds the pool's form text followed by the States collection:
//   object TKWOCFCSettingObjects
//     Contents = (...)
//   end
//   <
//     item
//       Settings.Strings = ('TKWOColorObject0')
//       Kind = (2 1 0 0 2 2 2)
//     end>
// Loading one replaces the pool and the entries only once both are read.
#pragma once

#include "components/graphics/KWOBaseController.h"
#include "components/graphics/KWOCFCStateObject.h"
#include "components/graphics/KWOFaceControllerIntf.h"

#include <memory>
#include <vector>

class TKWOStyleManager;
class TFont;
class TKWO3DCaption;
class TKWOFillObject;
class TKWOBitmapEffectObject;
class TKWOBevel;

// Asked before a control of the owner is handed the controller; Accept false keeps it out.
using TKWOSetFaceControllerEvent = TClosure<void(TObject* Sender, TComponent* Control, bool& Accept)>;

class TKWOFaceController : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOFaceController, TKWOCustomComponent)

public:
  explicit TKWOFaceController(TComponent* owner);
  ~TKWOFaceController() override;

  // ---- a control's state ----
  // The control's entry in States for its state, or null.
  TKWOCFCStateObject* findState(TComponent* control);
  // The control's state (an available state's key).
  TKWOCFCStateKey StateOf(TComponent* control);
  // The first object of the class or a descendant in the control's entry, or null.
  TPersistent* GetStateObject(TComponent* control, TClass cls);
  // The state's object of that kind, or null (the control then uses its own). GetFont, GetFillObject
  // and GetBackFX are in the windows build, where their classes are (KWOFaceControllerWindows.cpp).
  TFont* GetFont(TComponent* control);
  TKWO3DCaption* GetFont3D(TComponent* control);
  TKWOFillObject* GetFillObject(TComponent* control);
  TKWOBitmapEffectObject* GetBackFX(TComponent* control);
  TKWOBevel* GetBevel(TComponent* control);
  // The state's TKWOCtlSettings / TKWOColorObject value, else the control's own.
  bool GetTransparent(TComponent* control);
  bool GetBorderCtlXP(TComponent* control);
  TColor GetBackColor(TComponent* control);
  // Always the control's own.
  bool GetBackCtlXP(TComponent* control);
  bool GetBorderCtl3D(TComponent* control);
  // Whether the control's entry paints for it; false without an entry.
  bool Paint(TComponent* control);

  // ---- controls ----
  void RegisterControl(TComponent* control);
  void UnregisterControl(TComponent* control);
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TComponent* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
  // Invalidates every registered control.
  void UpdateControls();
  // Hands this controller to every control of the owner that takes it (OnSetFaceController decides).
  void FillControlList();

  // ---- the pool ----
  TKWOCFCSettingObjects* Objects() const { return objects_.get(); }
  int AddSettingObject(TPersistent* object);
  int AddSettingObject(TKWOCFCSettingObjectKind kind);
  void RemoveSettingObject(TPersistent* object);

  // ---- styles ----
  // With a style manager: the style of the control's state.
  void StateChanged(TComponent* control);
  // Normal, or a state without an entry: StyleName; an entry with a style object: StyleName under that
  // object's style; an entry without one: nothing. Nothing while styles are being applied or without
  // a style manager.
  void ApplyStateStyle(TComponent* control, const TKWOCFCStateKey& state);
  TKWOStyleManager* StyleManager() const { return styleManager_; }
  void SetStyleManager(TKWOStyleManager* manager);
  const AnsiString& StyleName() const { return styleName_; }
  void SetStyleName(const AnsiString& name);
  // StyleName into every registered control that is not being loaded.
  void UpdateStyle();

  TKWOCFCStateObjects* States() const { return states_.get(); }
  TKWOSetFaceControllerEvent OnSetFaceController;

  // ---- persistence ----
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The binary property "Settings": the pool's stream, stored when the pool holds an object.
  void DefineProperties(TFiler* filer) override;
  void LoadSettingsFromStream(TStream* stream) { objects_->LoadFromStream(stream); }
  void SaveSettingsToStream(TStream* stream) { objects_->SaveToStream(stream); }
  // The state file (see the top of this file), replaced in one step; read with writers kept out.
  void SaveToFile(const AnsiString& fileName);
  void LoadFromFile(const AnsiString& fileName);
  // The pool and the entries of another controller.
  void Assign(TPersistent* source) override;

private:
  // The style manager's change link: the controls take the new styles.
  void StyleMgrChange(TObject* sender);
  void readSettings(TStream* stream);
  void writeSettings(TStream* stream);

  std::unique_ptr<TKWOChangeLink> link_;
  TKWOStyleManager* styleManager_ = nullptr;
  AnsiString styleName_;
  bool updating_ = false;
  std::unique_ptr<TKWOCFCSettingObjects> objects_;
  std::vector<TComponent*> controls_;
  std::unique_ptr<TKWOCFCStateObjects> states_;
};

// What the controller does to a control's window (KWOFaceControllerWindows.cpp; natively nothing): a
// windowed control with a handle stops or resumes drawing (WM_SETREDRAW; resuming invalidates it); a
// control repaints; whether a component is a control.
void KWOFaceControllerSetRedraw(TComponent* control, bool redraw);
void KWOFaceControllerInvalidate(TComponent* control);
bool KWOFaceControllerIsControl(TComponent* component);
