// The form display: a bevel panel that shows whole forms inside itself. TKWOCustomFormDisplay is its
// abstract base; TKWOFormDisplay keeps a list of forms of which one is active, shown as a borderless
// child window of the display (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), filling its beveled
// rectangle (fdpClient) or placed in it at one of nine positions; and shows one more form outside the
// list with Execute. A parent panel takes its background from the display through IKWOBackground.
//
// Switching the active form: OnChanging may refuse it; the old form gets OnDeactivate and OnHide
// and is hidden; the new one is made a child window, placed, coloured (AssignColor), hooked
// (HookWindowProc: NewWndProc sees its messages first), shown and focused (AutoFocus), then gets
// OnActivate, and the display fires OnChange. An index outside the list and forms not in it change
// nothing. Removing or moving a form keeps the form shown as the active one.
//
// The display leaves no form behind it: when it goes, the active form is hidden, every hooked window
// procedure is given back, and the forms it does not own leave it (they are not destroyed with it).
#pragma once

#include "classlib/visual/Forms.h"
#include "components/controls/KWOPanel.h"
#include "components/controls/KWOParentPanel.h"
#include "components/graphics/KWOGraph.h"

#include <vector>

KESTRUM_ENUM(TKWOFormDisplayPosition, fdpTopLeft, fdpTopCenter, fdpTopRight, fdpCenterLeft, fdpCenter, fdpCenterRight,
             fdpBottomLeft, fdpBottomCenter, fdpBottomRight, fdpClient)

using TKWOFormChangingEvent = TClosure<void(TObject* Sender, TCustomForm* NewForm, bool& AllowChange)>;
using TKWOFormMessageEvent = TClosure<void(TCustomForm* Form, TMessage& Message)>;

class TKWOCustomFormDisplay : public TKWOCustomBevelPanel {
  KESTRUM_CLASS(TKWOCustomFormDisplay, TKWOCustomBevelPanel)

public:
  // Not a container of controls, opaque, framed by the window's border (bmWindows).
  explicit TKWOCustomFormDisplay(TComponent* owner);

  // AddFormExt without its answer.
  void AddForm(TCustomForm* form, bool activate) { AddFormExt(form, activate); }
  // Appends form and answers its index.
  virtual int AddFormExt(TCustomForm* form, bool activate) = 0;
};

// A form host (IKWOFormHost): the transparent parent panels of its forms that ask for it
// (FDSupport) take its background.
class TKWOFormDisplay : public TKWOCustomFormDisplay, public IKWOFormHost {
  KESTRUM_CLASS(TKWOFormDisplay, TKWOCustomFormDisplay)

public:
  explicit TKWOFormDisplay(TComponent* owner);
  ~TKWOFormDisplay() override;

  bool GetInterface(const TGUID& iid, void*& object) override;
  IKWOBackground* FormHostBackground() override { return this; }

  // ---- the list ----
  // Unless UseResForms, the display becomes form's parent; form is hidden, without border or
  // border icons, poDefault, no tab stop; activated, else (with SaveResources) its window freed.
  int AddFormExt(TCustomForm* form, bool activate) override;
  // Makes a form of formClass owned by the display and adds it; null when formClass makes none.
  TCustomForm* AddFormClass(TClass formClass, bool activate);
  // Hides form when active, takes it out of the list (the active index follows the form shown) and
  // destroys it with free. Nothing for a form not in the list.
  void RemoveForm(TCustomForm* form, bool free);
  // Moves form to newIndex (clamped); the form shown stays active.
  void MoveForm(TCustomForm* form, int newIndex);
  void SetActiveForm(TCustomForm* form);
  // The next (or previous) form after form in the list, round the end; none when there is no other.
  TCustomForm* FindNextForm(TCustomForm* form, bool forward);
  void SelectNextForm(bool forward) { SetActiveForm(FindNextForm(GetActiveForm(), forward)); }
  TCustomForm* GetForms(int index) const;
  int GetCount() const { return static_cast<int>(forms_.size()); }
  int GetFormIndex(TCustomForm* form) const;
  TCustomForm* GetActiveForm() const { return GetForms(activeFormIndex_); }
  int ActiveFormIndex() const { return activeFormIndex_; }
  // Nothing when unchanged or outside -1 .. GetCount() - 1; see the top of this file.
  void SetActiveFormIndex(int index);

  // ---- one form outside the list ----
  // Shows form in the display; a form other than the one shown replaces it (the old one is
  // destroyed). Null raises Exception "TKWOFormDisplay: Form not instanced!".
  bool Execute(TCustomForm* form);
  // Makes a form of formClass owned by the display and executes it; the form, or none.
  TCustomForm* ExecuteEnh(TClass formClass);
  TCustomForm* Form() const { return form_; }
  void SetForm(TCustomForm* form) { Execute(form); }
  const AnsiString& FormName() const { return formName_; }
  // The application's form of that name executed; an empty name unloads the form shown.
  void SetFormName(const AnsiString& name);
  // The form shown by Execute loses its alignment, visibility (and window with SaveResources) and
  // is forgotten; UnLoad destroys it.
  void Hide();
  void UnLoad();

  // ---- settings ----
  bool AssignColor() const { return assignColor_; }
  void SetAssignColor(bool value) { assignColor_ = value; }
  bool HookWindowProc() const { return hookWindowProc_; }
  void SetHookWindowProc(bool value) { hookWindowProc_ = value; }
  bool UseResForms() const { return useResForms_; }
  void SetUseResForms(bool value) { useResForms_ = value; }
  bool SaveResources() const { return saveResources_; }
  void SetSaveResources(bool value) { saveResources_ = value; }
  bool AutoFocus() const { return autoFocus_; }
  void SetAutoFocus(bool value) { autoFocus_ = value; }
  TKWOFormDisplayPosition Position() const { return position_; }
  // Stores it, sets the active form's alignment and realigns.
  void SetPosition(TKWOFormDisplayPosition value);

  TNotifyEvent OnChange;
  TKWOFormChangingEvent OnChanging;
  // Every message of a hooked form, before the form's own routine.
  TKWOFormMessageEvent OnMessage;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void AlignControls(TControl* control, TRect& rect) override;
  void Resize() override;
  void GetChange(TObject* sender) override;
  void DoThemeChanged() override;
  void WMSetFocus(TWMSetFocus& message) override;
  // The active form's hooked routine: OnMessage, a press focuses the form, then its own routine.
  virtual void NewWndProc(TMessage& message);
  // Only for the active form: OnDeactivate, OnHide, the routine given back, hidden (window freed
  // with SaveResources); no form active.
  void HideForm(TCustomForm* form);

private:
  void adopt(TCustomForm* form);
  void place(TCustomForm* form);
  // The form's main menu merged into (or unmerged from) the main menu of the form that holds the
  // display, when both have one.
  void mergeMenu(TCustomForm* form, bool merge);
  void unhook();

  TCustomForm* form_ = nullptr;
  AnsiString formName_;
  bool assignColor_ = false;
  bool hookWindowProc_ = false;
  bool useResForms_ = false;
  bool saveResources_ = false;
  TCustomForm* hooked_ = nullptr;
  TWndMethod savedWndProc_;
  std::vector<TCustomForm*> forms_;
  int activeFormIndex_ = -1;
  bool autoFocus_ = true;
  TKWOFormDisplayPosition position_ = fdpClient;
};
