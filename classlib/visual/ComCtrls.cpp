/*
 * Wraps the system's list view and tree view as windowed controls: the constructors set the
 * starting bounds, tab stop and colour, and CreateParams loads the system class, lets TWinControl
 * fill the parameters, then subclasses that class and adds its style bits.
 */
#include "classlib/visual/ComCtrls.h"

#include "classlib/core/WinApi.h"

namespace {

void initCommonControls(DWORD classes) {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), classes};
  InitCommonControlsEx(&init);
}

}  // namespace

void TCustomListView::Publish(TPublisher<TCustomListView>& p) {
  p.Property("TabStop", &TCustomListView::TabStop, &TCustomListView::SetTabStop).Default(true);
}

TCustomListView::TCustomListView(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomListView::CreateParams(TCreateParams& params) {
  initCommonControls(ICC_LISTVIEW_CLASSES);
  TWinControl::CreateParams(params);
  CreateSubClass(params, WC_LISTVIEWW);
  // The bits are added to what the base has set. LVS_SHAREIMAGELISTS keeps the list view from
  // destroying its image lists together with its window.
  params.Style |= LVS_REPORT | LVS_SHAREIMAGELISTS;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomTreeView::Publish(TPublisher<TCustomTreeView>& p) {
  p.Property("TabStop", &TCustomTreeView::TabStop, &TCustomTreeView::SetTabStop).Default(true);
}

TCustomTreeView::TCustomTreeView(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomTreeView::CreateParams(TCreateParams& params) {
  initCommonControls(ICC_TREEVIEW_CLASSES);
  TWinControl::CreateParams(params);
  CreateSubClass(params, WC_TREEVIEWW);
  params.Style |= TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}
