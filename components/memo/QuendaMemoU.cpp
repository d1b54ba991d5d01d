// TQuendaMemoU: construction and destruction, the component check, registration and properties.
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/visual/Graphics.h"
#include "components/memo/FontMetricsWindows.h"
#include "components/memo/QuendaMemoUnitWindows.h"

#include <algorithm>

void TQuendaMemoU::Publish(TPublisher<TQuendaMemoU>& p) {
  p.Property("BorderStyle", &TQuendaMemoU::BorderStyle, &TQuendaMemoU::SetBorderStyle).Default(bsSingle);
  p.Property("ScrollBars", &TQuendaMemoU::ScrollBars, &TQuendaMemoU::SetScrollBars).Default(ssVertical);
  p.Property("UpdateMode", &TQuendaMemoU::UpdateMode, &TQuendaMemoU::SetUpdateMode).Default(umBackground);
  p.Property("Alignment", &TQuendaMemoU::Alignment, &TQuendaMemoU::SetAlignmentR).Default(taLeftJustify);
  p.Property("HideSelection", &TQuendaMemoU::HideSelection, &TQuendaMemoU::SetHideSelection).Default(true);
  p.Property("Lines", &TQuendaMemoU::Lines, &TQuendaMemoU::SetLines);
  p.Property("WantTabs", &TQuendaMemoU::WantTabs, &TQuendaMemoU::SetWantTabs).Default(true);
  p.Property("WordWrap", &TQuendaMemoU::WordWrap, &TQuendaMemoU::SetWordWrapR).Default(true);
  p.Property("ApplyKeyWords", &TQuendaMemoU::ApplyKeyWords, &TQuendaMemoU::SetApplyKeyWords).Default(true);
  p.Property("ApplyStartStopKeys", &TQuendaMemoU::ApplyStartStopKeys, &TQuendaMemoU::SetApplyStartStopKeys)
      .Default(true);
  p.Property("CaretWidth", &TQuendaMemoU::CaretWidth, &TQuendaMemoU::SetCaretWidth).Default(1);
  p.Property("ColumnWrap", &TQuendaMemoU::ColumnWrap, &TQuendaMemoU::SetColumnWrapR).Default(0);
  p.Property("DisplayOnly", &TQuendaMemoU::DisplayOnly, &TQuendaMemoU::SetDisplayOnly).Default(false);
  p.Property("EnableHotKeys", &TQuendaMemoU::EnableHotKeys, &TQuendaMemoU::SetEnableHotKeys).Default(true);
  p.Property("HighlightBackgnd", &TQuendaMemoU::HighlightBackgnd, &TQuendaMemoU::SetHighlightBackgnd)
      .Default(clWindow)
      .TypeName("TColor");
  p.Property("HighlightColor", &TQuendaMemoU::HighlightColor, &TQuendaMemoU::SetHighlightColor)
      .Default(clRed)
      .TypeName("TColor");
  p.Property("Justified", &TQuendaMemoU::Justified, &TQuendaMemoU::SetJustifiedR).Default(false);
  p.Property("Keywords", &TQuendaMemoU::Keywords);
  p.Property("LeftMargin", &TQuendaMemoU::LeftMargin, &TQuendaMemoU::SetLeftMarginR).Default(8);
  p.Property("LineBreak", &TQuendaMemoU::LineBreak, &TQuendaMemoU::SetLineBreak).Default(pbCRLF);
  // The published name is bound to FixedLineHeight, with 0 as its default, and not to the
  // LineHeight() that the view computes with.
  p.Property("LineHeight", &TQuendaMemoU::FixedLineHeight, &TQuendaMemoU::SetFixedLineHeight).Default(0);
  p.Property("MouseWheelFactor", &TQuendaMemoU::MouseWheelFactor, &TQuendaMemoU::SetMouseWheelFactor).Default(-1);
  p.Property("NullReplacement", &TQuendaMemoU::NullReplacement, &TQuendaMemoU::SetNullReplacement).Default(0);
  p.Property("Options", &TQuendaMemoU::Options, &TQuendaMemoU::SetOptions).Default(qdDefaultOptions);
  p.Property("Overwrite", &TQuendaMemoU::Overwrite, &TQuendaMemoU::SetOverwrite).Default(false);
  p.Property("PassOverCodes", &TQuendaMemoU::PassOverCodes, &TQuendaMemoU::SetPassOverCodes).Default(true);
  p.Property("ProgressInterval", &TQuendaMemoU::ProgressInterval, &TQuendaMemoU::SetProgressInterval).Default(300);
  p.Property("ReadOnly", &TQuendaMemoU::ReadOnly, &TQuendaMemoU::SetReadOnly).Default(false);
  p.Property("RightLinePos", &TQuendaMemoU::RightLinePos, &TQuendaMemoU::SetRightLinePos).Default(0);
  p.Property("RightMargin", &TQuendaMemoU::RightMargin, &TQuendaMemoU::SetRightMarginR).Default(8);
  // SetTopLeft takes the sign of a scroll time as the kind of animation: positive moves by shares
  // of the distance left, negative at an even pace, and 0 jumps.
  p.Property("ScrollTime", &TQuendaMemoU::ScrollTime, &TQuendaMemoU::SetScrollTime).Default(300);
  p.Property("SelBackColor", &TQuendaMemoU::SelBackColor, &TQuendaMemoU::SetSelBackColor)
      .Default(clHighlight)
      .TypeName("TColor");
  p.Property("SelTextColor", &TQuendaMemoU::SelTextColor, &TQuendaMemoU::SetSelTextColor)
      .Default(clHighlightText)
      .TypeName("TColor");
  p.Property("Separators", &TQuendaMemoU::Separators, &TQuendaMemoU::SetSeparators);
  p.Property("ShowEndParSelected", &TQuendaMemoU::ShowEndParSelected, &TQuendaMemoU::SetShowEndParSelected)
      .Default(true);
  p.Property("ShowNonPrintChars", &TQuendaMemoU::ShowNonPrintChars, &TQuendaMemoU::SetShowNonPrintChars)
      .Default(TqdNonPrintChars{});
  p.Property("StartStopKeys", &TQuendaMemoU::StartStopKeys);
  p.Property("StaticFormat", &TQuendaMemoU::StaticFormat, &TQuendaMemoU::SetStaticFormat).Default(false);
  p.Property("TabStops", &TQuendaMemoU::TabStops, &TQuendaMemoU::SetTabStopsR).Default(8);
  p.Property("UndoMaxSpace", &TQuendaMemoU::UndoMaxSpace, &TQuendaMemoU::SetUndoMaxSpace).Default(4194304);
  p.Property("UndoMaxLevel", &TQuendaMemoU::UndoMaxLevel, &TQuendaMemoU::SetUndoMaxLevel).Default(65536);
  p.Property("UpperCaseType", &TQuendaMemoU::UpperCaseType, &TQuendaMemoU::SetUpperCaseType).Default(qduAscii);
  // Not stored, so that a loaded form does not bring back the text of the time it was saved.
  p.Property("Version", &TQuendaMemoU::VersionText, &TQuendaMemoU::SetVersionText).Stored(false);
  p.Property("WordWrapChars", &TQuendaMemoU::WordWrapChars, &TQuendaMemoU::SetWordWrapChars);
  p.Property("OnChange", &TQuendaMemoU::OnChange);
  p.Property("OnStyleChange", &TQuendaMemoU::OnStyleChange);
  p.Property("OnSelMove", &TQuendaMemoU::OnSelMove);
  p.Property("OnHScroll", &TQuendaMemoU::OnHScroll);
  p.Property("OnVScroll", &TQuendaMemoU::OnVScroll);
  p.Property("OnProgress", &TQuendaMemoU::OnProgress);
  p.Property("OnParse", &TQuendaMemoU::OnParse);
  p.Property("OnBeforeChange", &TQuendaMemoU::OnBeforeChange);
  p.Property("OnContext", &TQuendaMemoU::OnContext);
  p.Property("OnAfterMouseDown", &TQuendaMemoU::OnAfterMouseDown);
  p.Property("OnInternalPopup", &TQuendaMemoU::OnInternalPopup);
  p.Property("CollapseHandler", &TQuendaMemoU::CollapseHandler, &TQuendaMemoU::SetCollapseHandler);
  p.Property("AltFont", &TQuendaMemoU::AltFont, &TQuendaMemoU::SetAltFont);
  p.Property("BackgroundBmp", &TQuendaMemoU::BackgroundBmp, &TQuendaMemoU::SetBackgroundBmp);
  p.Property("EndOfTextMark", &TQuendaMemoU::EndOfTextMark, &TQuendaMemoU::SetEndOfTextMark);
  p.Property("RightLinePen", &TQuendaMemoU::RightLinePen, &TQuendaMemoU::SetRightLinePen);
  p.Property("SpecUnderline", &TQuendaMemoU::SpecUnderline, &TQuendaMemoU::SetSpecUnderline);
}

// The pens get their colours and style before their OnChange is set, so that this setup does not
// set off the memo's own handlers. The font is named and the bounds set before measureFonts, which
// therefore finds the font the memo starts with.
TQuendaMemoU::TQuendaMemoU(TComponent* owner)
    : TCustomControl(owner), TqdControlFormatClient(this), formatScheduler_(*this),
      lines_(std::make_unique<TQuendaLinesStrings>(this)), paraStrings_(std::make_unique<TQuendaParaStrings>(this)),
      endOfTextMark_(std::make_unique<TPen>()), rightLinePen_(std::make_unique<TPen>()),
      specUnderline_(std::make_unique<TPen>()), altFont_(std::make_unique<TFont>()),
      backgroundBmp_(std::make_unique<TPicture>()) {
  attachWindow();
  makeInput();
  endOfTextMark_->SetColor(clRed);
  rightLinePen_->SetColor(clGray);
  rightLinePen_->SetStyle(psDot);
  specUnderline_->SetColor(clRed);
  const TNotifyEvent changed(this, &TQuendaMemoU::drawingChanged);
  for (TGraphicsObject* object :
       std::initializer_list<TGraphicsObject*>{endOfTextMark_.get(), rightLinePen_.get(), specUnderline_.get()})
    object->OnChange = changed;
  // Replaces the handler the loop above has just set: a change of this pen must also pass its
  // width on, not only repaint.
  specUnderline_->OnChange = TNotifyEvent(this, &TQuendaMemoU::specUnderlineChanged);
  altFont_->OnChange = TNotifyEvent(this, &TQuendaMemoU::altFontChanged);
  backgroundBmp_->OnChange = changed;
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable});
  QdStartMemoUnit();
  SetCursor(crIBeam);
  SetParentColor(false);
  SetParentFont(false);
  Font()->SetName("Arial");
  SetColor(clWindow);
  SetBounds(Left(), Top(), 100, 60);
  SetTabStop(true);
  measureFonts();
}

// Tells the WndProc calls still running on the stack that the memo is gone, so that they leave its
// members alone. The handler is then detached while the memo is still whole, and the format thread
// is ended before the window is detached and the members go.
TQuendaMemoU::~TQuendaMemoU() {
  for (bool* destroyed : messageFrames_) *destroyed = true;
  SetCollapseHandler(nullptr);
  formatScheduler_.EndThread();
  detachWindow();
}

void TQuendaMemoU::SetCollapseHandler(TqdsCollapseHandlerU* value) {
  if (value == collapseHandler_) return;
  if (collapseHandler_) {
    // The old handler is asked for its interface again, and detached only if that is the one in
    // use; an interface that came from elsewhere stays attached. The free notification is taken
    // back in either case.
    if (collapseHandler_->Supports<IqdCollapseHandlerU>() == collapseInterface_ && collapseInterface_) {
      collapseInterface_->DetachMemo(this);
      collapseInterface_ = nullptr;
    }
    collapseHandler_->RemoveFreeNotification(this);
  }
  collapseHandler_ = value;
  if (!value) return;
  // A component without the interface is still kept as the property's value and watched for its
  // destruction; it is just not attached. An interface still in use is detached first, so that the
  // memo has one at a time.
  if (IqdCollapseHandlerU* handler = value->Supports<IqdCollapseHandlerU>()) {
    if (collapseInterface_) collapseInterface_->DetachMemo(this);
    collapseInterface_ = handler;
    handler->AttachMemo(this);
  }
  value->FreeNotification(this);
}

// A handler being destroyed is only forgotten: there is nothing left to detach.
void TQuendaMemoU::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component && component == collapseHandler_) {
    collapseHandler_ = nullptr;
    collapseInterface_ = nullptr;
  }
  TCustomControl::Notification(component, operation);
}

// Null passes through as null, so callers must still expect it; a component of another class
// raises an exception.
TQuendaMemoU* TQuendaMemoU::CheckMemo(TComponent* component) {
  if (!component) return nullptr;
  auto* memo = dynamic_cast<TQuendaMemoU*>(component);
  if (!memo) throw Exception("Internal error: component is not a TQuendaMemoU");
  return memo;
}

void TQuendaMemoU::RegisterMemoClasses() { RegisterClasses({TQuendaMemoU::StaticClass()}); }

// Null and repeated subscribers are ignored, so a null in the list can only stand for one who
// left. A subscriber added during a notification goes to the end and is reached by the loop
// already running, which reads the size at every round.
void TQuendaMemoU::SubscribeMessages(IqdsNotify* subscriber) {
  if (subscriber &&
      std::find(messageSubscribers_.begin(), messageSubscribers_.end(), subscriber) == messageSubscribers_.end())
    messageSubscribers_.push_back(subscriber);
}

// The entry is cleared, not erased, because a notification may be walking the list by index and
// would skip the next subscriber if the entries moved up. The place is freed in
// notifyMessageSubscribers.
void TQuendaMemoU::UnsubscribeMessages(IqdsNotify* subscriber) {
  std::replace(messageSubscribers_.begin(), messageSubscribers_.end(), subscriber, static_cast<IqdsNotify*>(nullptr));
}

void TQuendaMemoU::WndProc(TMessage& message) {
  // Handlers may destroy the memo: after each step that runs outside code, only this frame's own
  // flag says whether the memo is still there.
  bool destroyed = false;
  // The destructor sets the flag through this pointer. Calls nest when a handler sends the memo
  // another message, so each adds its own pointer and takes it off again in reverse order; after
  // destruction the list itself is gone and must not be touched.
  messageFrames_.push_back(&destroyed);
  const TScopeExit leave([&] {
    if (!destroyed) messageFrames_.pop_back();
  });
  currentMessage_ = message;
  notifyMessageSubscribers(qdeMessage, destroyed);
  // A Result of qdKeepMessage in the shared copy holds the message back: neither the control's own
  // handling nor the qdeAfterMessage notification takes place.
  if (destroyed || currentMessage_.Result == qdKeepMessage) return;
  TCustomControl::WndProc(message);
  if (destroyed) return;
  // Copied again, since the handling may have changed the message and a nested one may have
  // overwritten currentMessage_.
  currentMessage_ = message;
  notifyMessageSubscribers(qdeAfterMessage, destroyed);
}

void TQuendaMemoU::notifyMessageSubscribers(TqdEvent event, const bool& destroyed) {
  if (messageSubscribers_.empty()) return;
  // Those who left meanwhile are dropped once no notification runs (a subscriber may send the memo
  // messages of its own, which notify again).
  ++notifying_;
  // Runs on an exception too, so the count stays right. The cleared entries go only when the
  // outermost notification ends; an inner one erasing them would shift the indexes of those around
  // it.
  const TScopeExit leave([&] {
    if (!destroyed && --notifying_ == 0) std::erase(messageSubscribers_, nullptr);
  });
  for (std::size_t i = 0; i < messageSubscribers_.size() && !destroyed; ++i)
    if (IqdsNotify* subscriber = messageSubscribers_[i]) subscriber->Notify(this, TqdEvents{event});
}

// These objects change how the memo is painted but not where its lines break, so no formatting is
// needed.
void TQuendaMemoU::drawingChanged(TObject*) { Invalidate(); }

void TQuendaMemoU::specUnderlineChanged(TObject*) {
  // The model derives the height of the wave from its underline width, so the pen's width has to
  // reach it before the repaint.
  SetSpecUnderlineWidth(specUnderline_->Width());
  Invalidate();
}

// The alternate font measures only the runs in it: the lines are formatted again (also without
// word wrap: right and centred lines stand by their widths, and the widest line sizes the
// horizontal bar), and the view refreshed where it stands (the main font's measures and the top
// line stay).
void TQuendaMemoU::altFontChanged(TObject*) {
  // The measures are renewed before Reformat, which would otherwise lay the lines out with the old
  // font's widths. Without a formatting context there is nothing to renew yet.
  if (formatDc_) {
    makeMeasure();
    UpdateFontMeasures();
  }
  Reformat();
  RefreshDisplay();
}

void TQuendaMemoU::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  // The border is part of the window's style, so the window is made anew to take it up.
  RecreateWnd();
}

void TQuendaMemoU::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  // The model learns its bars before the window is made anew, so that the new window's bars are
  // set up by the new flags. ssBoth sets both flags, ssVertical only the second.
  SetBars(value == ssHorizontal || value == ssBoth, value == ssVertical || value == ssBoth);
  RecreateWnd();
}

void TQuendaMemoU::Change() {
  DoNotify(TqdEvents{qdeChange});
  // The message goes through WndProc and so reaches the message subscribers; with an empty list it
  // is not sent. The model's listeners hear of the change before it, the OnChange handler after
  // it.
  if (!messageSubscribers_.empty()) Perform(CM_TEXTCHANGED, 0, 0);
  if (OnChange) OnChange(this);
}

// Nothing is left to do for the message here: Change sends it for the sake of those who listen in
// WndProc.
void TQuendaMemoU::CMTextChanged(TMessage&) {}

void TQuendaMemoU::ReadState(TReader* reader) {
  // Set before the base class reads the properties, so that their setters already run in the
  // loading state.
  SetLoading(true);
  TCustomControl::ReadState(reader);
}

void TQuendaMemoU::Loaded() {
  TCustomControl::Loaded();
  // The width is taken up before the model finishes loading, so that the model's part works with
  // the final one.
  followWidth();
  TQuendaMemoModel::Loaded();
}

void TQuendaMemoU::SetBounds(int left, int top, int width, int height) {
  // Asked before the bounds change, because afterwards the client area already has its new size
  // and the answer would be about the wrong view. BoundsChanged comes last, as it needs both the
  // new size and the lines that belong to the new width.
  const bool reachedBelow = TextReachesBelow();
  TCustomControl::SetBounds(left, top, width, height);
  followWidth();
  BoundsChanged(reachedBelow);
}
