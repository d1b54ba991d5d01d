// Common controls: the list view and the tree view, windows of the system's classes
// "SysListView32" (report view) and "SysTreeView32" (lines and buttons), bordered and in the tab
// order. They hold no items of the class library's own: what a window of theirs shows, it keeps.
#pragma once

#include "classlib/visual/Controls.h"

class TCustomListView : public TWinControl {
  KESTRUM_CLASS(TCustomListView, TWinControl)

public:
  // 250 x 150, tab stop, clWindow.
  explicit TCustomListView(TComponent* owner);

protected:
  void CreateParams(TCreateParams& params) override;
};

KESTRUM_PUBLISHED_CLASS(TListView, TCustomListView)

class TCustomTreeView : public TWinControl {
  KESTRUM_CLASS(TCustomTreeView, TWinControl)

public:
  // 121 x 97, tab stop, clWindow.
  explicit TCustomTreeView(TComponent* owner);

protected:
  void CreateParams(TCreateParams& params) override;
};

KESTRUM_PUBLISHED_CLASS(TTreeView, TCustomTreeView)
