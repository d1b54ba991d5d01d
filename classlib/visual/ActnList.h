// Actions: a command with its caption, hint, checked, enabled and visible states and an image,
// which the controls linked to it follow, and which a click of any of them runs.
//
// Links. A client (a control) holds a link (TBasicActionLink) that the action knows: a change of
// the action's Caption, Hint, Checked, Enabled, Visible or ImageIndex goes to each link's setter
// of that property (which sets the client's own property where it is linked: still equal to the
// action's), then every link is told the action changed (OnChange; a control runs its
// ActionChange). A link unregisters itself when it is destroyed; an action that goes first
// leaves its links without an action (and the controls, free-notified, drop them).
//
// Lists. An action may belong to an action list (ActionList), which gives its actions their images
// (Images, free-notified) and frees them when it goes. In form files the actions stand inside
// their list: an action's parent component is its list.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"
#include "classlib/visual/ImgList.h"

#include <vector>

class TBasicAction;
class TCustomAction;
class TCustomActionList;

// ---------------------------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------------------------

class TBasicActionLink : public TObject {
public:
  TBasicActionLink() = default;
  // Unregisters from the action.
  ~TBasicActionLink() override;
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  TBasicAction* Action() const { return action_; }
  // Unregisters from the old action, registers with the new one.
  void SetAction(TBasicAction* value);
  // Runs the action for target (its ActionComponent for the call); false without an action or
  // when the action did nothing.
  virtual bool Execute(TComponent* target = nullptr);
  // Whether the client's click is the action's OnExecute.
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void SetOnExecute(const TNotifyEvent&) {}

  // Told with the action as sender after each change of the action.
  TNotifyEvent OnChange;

protected:
  friend class TBasicAction;
  virtual void Change();

private:
  TBasicAction* action_ = nullptr;
};

// The link of an action with Caption, Checked, Enabled, Hint, ImageIndex and Visible: each Is..Linked
// holds while the action is a TCustomAction; the setters give the value to the client (nothing here).
class TActionLink : public TBasicActionLink {
public:
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsVisibleLinked();
  virtual void SetCaption(const AnsiString&) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetHint(const AnsiString&) {}
  virtual void SetImageIndex(int) {}
  virtual void SetVisible(bool) {}

protected:
  TCustomAction* CustomAction() const;
};

// ---------------------------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------------------------

class TBasicAction : public TComponent {
  KESTRUM_CLASS(TBasicAction, TComponent)

public:
  explicit TBasicAction(TComponent* owner);
  // Its links are left without an action.
  ~TBasicAction() override;

  // OnExecute with the action as sender; false when it has none.
  virtual bool Execute();
  const TNotifyEvent& OnExecute() const { return onExecute_; }
  // Given to the links (SetOnExecute), then Change.
  void SetOnExecute(const TNotifyEvent& value);
  // The component whose click runs the action, while it runs.
  TComponent* ActionComponent() const { return actionComponent_; }
  void SetActionComponent(TComponent* value) { actionComponent_ = value; }

  void RegisterChanges(TBasicActionLink* link);
  void UnRegisterChanges(TBasicActionLink* link);
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  TBasicActionLink* Clients(int index) const { return clients_.at(static_cast<std::size_t>(index)); }

protected:
  friend class TCustomActionList;
  // Tells every link (Change).
  virtual void Change();

  std::vector<TBasicActionLink*> clients_;

private:
  TNotifyEvent onExecute_;
  TComponent* actionComponent_ = nullptr;
};

// An action that may belong to an action list.
class TContainedAction : public TBasicAction {
  KESTRUM_CLASS(TContainedAction, TBasicAction)

public:
  explicit TContainedAction(TComponent* owner);
  ~TContainedAction() override;

  TCustomActionList* ActionList() const { return actionList_; }
  // Leaves the old list, joins the new one at its end.
  void SetActionList(TCustomActionList* value);
  // The place in the list (-1 without a list).
  int Index() const;

  bool HasParent() const override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

protected:
  // Read inside an action list: joins it.
  void ReadState(TReader* reader) override;

private:
  friend class TCustomActionList;
  TCustomActionList* actionList_ = nullptr;
};

class TCustomAction : public TContainedAction {
  KESTRUM_CLASS(TCustomAction, TContainedAction)

public:
  explicit TCustomAction(TComponent* owner);

  // A disabled action does nothing (false).
  bool Execute() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& value);
  // An image of the list's Images (-1: none).
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  // The images of the action's list (null without a list or images).
  TCustomImageList* Images() const;
  // Whether the list's images hold ImageIndex.
  bool HasImage() const;

private:
  friend class TCustomActionList;
  // Calls setter on every link that is a TActionLink.
  template <class F>
  void changed(F setter);

  AnsiString caption_;
  AnsiString hint_;
  int imageIndex_ = -1;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
};

KESTRUM_PUBLISHED_CLASS(TAction, TCustomAction)

// ---------------------------------------------------------------------------------------------
// Action lists
// ---------------------------------------------------------------------------------------------

class TCustomActionList : public TComponent {
  KESTRUM_CLASS(TCustomActionList, TComponent)

public:
  explicit TCustomActionList(TComponent* owner);
  // Frees its actions.
  ~TCustomActionList() override;

  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TContainedAction* Actions(int index) const;
  int IndexOf(const TContainedAction* action) const;
  TCustomImageList* Images() const { return images_; }
  // Free-notified; every action is told (Change), so that its clients take their images again.
  void SetImages(TCustomImageList* value);

  // The actions this list holds for root.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  TNotifyEvent OnChange;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TContainedAction;

  std::vector<TContainedAction*> actions_;
  TCustomImageList* images_ = nullptr;
};

KESTRUM_PUBLISHED_CLASS(TActionList, TCustomActionList)
