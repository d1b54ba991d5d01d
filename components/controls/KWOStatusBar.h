// The status bar: a bar of panels along the bottom of its parent, over the platform's status-bar
// window class, that paints itself. Each panel (TKWOStatusPanel) shows its text, is painted by the
// application (OnDrawPanel), or hosts a panel control (TKWOStatusCustomPanel) placed on it. The bar can
// show one simple text instead of the panels, draws a size grip, reports a press on a panel
// (OnPanelClick), and shows a validator's message in a chosen panel (IKWOValidatingMsgControl).
//
// Layout. Panels follow each other from the left of the panel area (the client area inside the
// bar's own Bevel, a face controller's bevel notwithstanding): each after its own Left gap, Size
// wide; with SizeToLast the last reaches the right end. A press finds its panel from these same
// rectangles (KWOStatusBarRules.h), so a press on a gap or past the panels reports none, and one on
// the stretched part of the last panel reports the last.
//
// The old style (on by default, kept for bars of an older kind) paints neither the panels nor
// reports presses: only the frame and the grip show.
//
// The grip (with SizeGrip) is drawn last, over the panels or the simple text alike, unless the bar's
// parent is a maximised form; the old style draws it first and keeps the panel area clear of it.
//
// Hosted panel controls. Turning an item to spPanel makes a hidden TKWOStatusCustomPanel owned by the
// bar's owner and parented by the bar, linked to the item by an id that form data keeps as
// "BarPanelId" on both. A new id is one above the largest in use, so that ids stay unique after
// controls were removed; ids read from form data are kept as they stand. A panel control read from
// form data takes the place of its item's control; an id that names no spPanel item of its bar, or
// one that two controls of the same data name, raises EReadError. Leaving spPanel, or removing the
// item, frees the control; a control freed elsewhere turns its item back to spText.
#pragma once

#include "components/controls/KWOPanel.h"
#include "components/controls/KWOStatusBarRules.h"
#include "components/controls/KWOValidation.h"
#include "components/graphics/KWO3DCaption.h"

#include <memory>
#include <vector>

KESTRUM_ENUM(TKWOStatusPanelStyle, spText, spOwnerDraw, spPanel)

class TKWOCustomStatusBar;
class TKWOStatusPanels;

// ---------------------------------------------------------------------------------------------
// TKWOStatusCustomPanel
// ---------------------------------------------------------------------------------------------

// The panel control an spPanel item hosts.
class TKWOStatusCustomPanel : public TKWOCustomPanel {
  KESTRUM_CLASS(TKWOStatusCustomPanel, TKWOCustomPanel)

public:
  // clBtnFace, not ParentColor.
  explicit TKWOStatusCustomPanel(TComponent* owner);

  int PanelId() const { return panelId_; }

protected:
  // "BarPanelId": read, the control takes its item's place at once (the bar, its parent, has read
  // its panels by then).
  void DefineProperties(TFiler* filer) override;

private:
  friend class TKWOStatusPanel;
  void readPanelId(TReader* reader);
  void writePanelId(TWriter* writer);

  int panelId_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TKWOStatusPanel
// ---------------------------------------------------------------------------------------------

class TKWOStatusPanel : public TCollectionItem {
  KESTRUM_CLASS(TKWOStatusPanel, TCollectionItem)

public:
  // Size 50, Left 3, spText, the bevel in bmStandard.
  explicit TKWOStatusPanel(TCollection* collection);
  // Frees the hosted panel control.
  ~TKWOStatusPanel() override;

  // From another status panel: bevel, Size, Left, Style, Text, Alignment, Font and Font3D, then every
  // item notified; else the base.
  void Assign(TPersistent* source) override;

  TKWOAlignment Alignment() const { return alignment_; }
  void SetAlignment(TKWOAlignment value);
  TKWOBevel* Bevel() const { return bevel_.get(); }
  void SetBevel(TKWOBevel* value) { bevel_->Assign(value); }
  // Leaving spPanel frees the panel control; entering it (not while the bar's owner loads) makes a
  // hidden one with a new id.
  TKWOStatusPanelStyle Style() const { return style_; }
  void SetStyle(TKWOStatusPanelStyle value);
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& value);
  // Index 0 Size, 1 Left; a change notifies every item (the panels after it move).
  int GetInteger(int index) const { return index == 0 ? size_ : left_; }
  void SetInteger(int index, int value);
  int Size() const { return size_; }
  int Left() const { return left_; }
  int Tag() const { return tag_; }
  void SetTag(int value);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* value) { font_->Assign(value); }
  TKWO3DCaption* Font3D() const { return font3D_.get(); }
  void SetFont3D(TKWO3DCaption* value) { font3D_->Assign(value); }
  // The link to the panel control ("BarPanelId"), 0 for none.
  int PanelId() const { return panelId_; }
  TKWOStatusCustomPanel* PanelControl() const { return panel_; }
  // The bar the item's collection belongs to, or null.
  TKWOCustomStatusBar* StatusBar() const;

protected:
  void DefineProperties(TFiler* filer) override;

private:
  friend class TKWOCustomStatusBar;
  friend class TKWOStatusCustomPanel;
  void objectChange(TObject*) { Changed(false); }
  void freePanel();
  void readPanelId(TReader* reader);
  void writePanelId(TWriter* writer);
  int size() const { return size_; }
  void setSize(int value) { SetInteger(0, value); }
  int left() const { return left_; }
  void setLeft(int value) { SetInteger(1, value); }
  AnsiString text() const { return text_; }
  void setText(AnsiString value) { SetText(value); }

  std::unique_ptr<TKWOBevel> bevel_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TKWO3DCaption> font3D_;
  TKWOStatusCustomPanel* panel_ = nullptr;
  AnsiString text_;
  TKWOAlignment alignment_ = agTopLeft;
  TKWOStatusPanelStyle style_ = spText;
  int panelId_ = 0;
  int left_ = 3;
  int tag_ = 0;
  int size_ = 50;
};

class TKWOStatusPanels : public TOwnedCollection {
public:
  explicit TKWOStatusPanels(TKWOCustomStatusBar* bar);

  TKWOCustomStatusBar* StatusBar() const { return bar_; }
  TKWOStatusPanel* Add() { return static_cast<TKWOStatusPanel*>(TCollection::Add()); }
  TKWOStatusPanel* Items(int index) const { return static_cast<TKWOStatusPanel*>(TCollection::Items(index)); }

protected:
  // Without an item the bar repaints; with one, UpdatePanel of its index.
  void Update(TCollectionItem* item) override;

private:
  TKWOCustomStatusBar* bar_;
};

// ---------------------------------------------------------------------------------------------
// TKWOCustomStatusBar
// ---------------------------------------------------------------------------------------------

using TKWOOwnerDrawPanel = TClosure<void(TObject* Sender, int Index, TCanvas* Canvas, const TRect& Rect)>;
using TKWOOnPanelClick = TClosure<void(TObject* Sender, int Index)>;

class TKWOCustomStatusBar : public TKWOCustomBevelPanel, public IKWOValidatingMsgControl {
  KESTRUM_CLASS(TKWOCustomStatusBar, TKWOCustomBevelPanel)

public:
  // Opaque, takes no controls, size grip, bottom-aligned, 19 high (once it has a window, the height
  // the platform's bar class gives it for its font); old style and size-to-last on.
  explicit TKWOCustomStatusBar(TComponent* owner);
  ~TKWOCustomStatusBar() override;

  bool GetInterface(const TGUID& iid, void*& object) override;

  // Index 0 simple panel, 1 old style, 2 size to last; a change repaints (GetChange). Turning the
  // old style on at design time first warns.
  bool GetBoolean(int index) const;
  void SetBoolean(int index, bool value);
  bool SimplePanel() const { return simplePanel_; }
  bool OldStyle() const { return oldStyle_; }
  bool SizeToLast() const { return sizeToLast_; }
  const AnsiString& SimpleText() const { return simpleText_; }
  void SetSimpleText(const AnsiString& value);
  TKWOAlignment Alignment() const { return alignment_; }
  void SetAlignment(TKWOAlignment value);
  TKWO3DCaption* Font3D() const { return font3D_.get(); }
  void SetFont3D(TKWO3DCaption* value) { font3D_->Assign(value); }
  TKWOStatusPanels* Panels() const { return panels_.get(); }
  void SetPanels(TKWOStatusPanels* value);
  // The gap the labels on the bar keep (they size themselves again on a change).
  int GetControlGap() const { return gap_; }
  void SetGap(int value);
  // The panel that shows a validator's message.
  int MessagePanel() const { return messagePanel_; }
  void SetMessagePanel(int value) { messagePanel_ = value; }

  // Where the panels lie now: the client area inside the bevel (in the old style 1 pixel in, and
  // clear of the grip); each panel's rectangle in it; the panel under a point, or -1.
  TRect PanelArea();
  std::vector<TRect> PanelRects();
  int PanelAt(const TPoint& point);
  // Repaints one panel (the last: the whole bar); nothing in the old style or without a window.
  void UpdatePanel(int index);

  // IKWOValidatingMsgControl: the simple text with SimplePanel, else the message panel's text when
  // that index names a panel (otherwise nothing changes, and the last message is empty).
  void SetErrorMessage(const UnicodeString& text, int level) override;
  UnicodeString GetLastErrorMessage() override;

  TKWOOwnerDrawPanel OnDrawPanel;
  TKWOOnPanelClick OnPanelClick;

protected:
  // The bevel panel's parameters over the platform's status-bar class: SBARS_SIZEGRIP (and no
  // CS_HREDRAW) with the grip, else CCS_TOP.
  void CreateParams(TCreateParams& params) override;
  // With the grip the children keep 12 pixels clear of the right edge.
  void AlignControls(TControl* control, TRect& rect) override;
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Unless loading: the platform's sizing, the children aligned again, then a repaint.
  void WMSize(TWMSize& message) override;
  // A left press (not in the old style) reports the panel under it.
  void WMMouseButton(TWMMouse& message) override;

private:
  friend class TKWOStatusPanel;
  friend class TKWOStatusCustomPanel;
  void font3DChange(TObject* sender) { GetChange(sender); }
  TCollection* panelsCollection() const { return panels_.get(); }
  // The size grip: themed, or lines in the lower right corner.
  void drawGrip();
  // One panel in r: bevel, then by style text, the application's drawing, or the hosted control.
  void paintPanel(int index, const TRect& r, bool last);
  // The item whose panel control has id, or null.
  TKWOStatusPanel* itemOfId(int id) const;
  // The id for a new panel control.
  int newPanelId() const;
  bool isLoading() const;

  std::unique_ptr<TKWO3DCaption> font3D_;
  std::unique_ptr<TKWOStatusPanels> panels_;
  AnsiString simpleText_;
  TRect panelArea_;
  TKWOAlignment alignment_ = agTopLeft;
  int gap_ = 3;
  int messagePanel_ = 0;
  bool sizeToLast_ = true;
  bool oldStyle_ = true;
  bool simplePanel_ = false;
};

KESTRUM_PUBLISHED_CLASS(TKWOStatusBar, TKWOCustomStatusBar)
