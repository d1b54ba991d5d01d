// TQuendaMemoU: the rich-text memo control, a windowed control over the memo's text. This part
// holds the window: its border and scroll-bar styles, a Unicode window whose own text stays empty
// (the text is reached through the memo's interface only), the format thread that lives with the
// window in umBackground, the message subscribers that see (and may keep) each window message,
// the drawing objects it owns, the check that a component is a memo, and the class's registration
// for form files.
#pragma once

#include "classlib/visual/Controls.h"
#include "classlib/visual/Graphics.h"
#include "components/memo/QdFormatThreadWindows.h"
#include "components/memo/QuendaTypes.h"

#include <memory>
#include <vector>

class TQuendaMemoU : public TCustomControl, private TqdControlFormatClient {
  KESTRUM_CLASS(TQuendaMemoU, TCustomControl)

public:
  // Cursor crIBeam, its own colour (clWindow) and font ("Arial"), 100 x 60, a tab stop; the memo's
  // cursors loaded (QdStartMemoUnit).
  explicit TQuendaMemoU(TComponent* owner);
  // Ends the format thread first. A memo destroyed while it handles one of its own messages
  // leaves those message frames without touching it again.
  ~TQuendaMemoU() override;

  // The memo component names: null for null, else the memo, else "Internal error: component is
  // not a TQuendaMemoU".
  static TQuendaMemoU* CheckMemo(TComponent* component);
  // Registers the memo's classes for form files (once; QdStartMemoUnit does it).
  static void RegisterMemoClasses();

  // bsSingle (a client edge with Ctl3D, else a border) or bsNone; a change recreates the window.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // Which bars the window has; a change sets the bar flags and recreates the window.
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  bool HorzBar() const { return scrollBars_ == ssHorizontal || scrollBars_ == ssBoth; }
  bool VertBar() const { return scrollBars_ == ssVertical || scrollBars_ == ssBoth; }
  // How changed paragraphs are formatted; switching ends or starts the format thread.
  TqdUpdateMode UpdateMode() const override { return updateMode_; }
  void SetUpdateMode(TqdUpdateMode value) { formatScheduler_.SetMode(value); }
  // The format thread (null unless umBackground with a window).
  TqdFormatThread* FormatThread() const { return formatScheduler_.Thread(); }

  // The drawing objects the memo owns; setting one assigns to it, and a change repaints the memo:
  // the end-of-text mark (red), the right margin line (grey, dotted), the special underline (red),
  // the alternate font (the platform's default font) and the background picture (empty).
  TPen* EndOfTextMark() const { return endOfTextMark_.get(); }
  void SetEndOfTextMark(TPen* value) { endOfTextMark_->Assign(value); }
  TPen* RightLinePen() const { return rightLinePen_.get(); }
  void SetRightLinePen(TPen* value) { rightLinePen_->Assign(value); }
  TPen* SpecUnderline() const { return specUnderline_.get(); }
  void SetSpecUnderline(TPen* value) { specUnderline_->Assign(value); }
  TFont* AltFont() const { return altFont_.get(); }
  void SetAltFont(TFont* value) { altFont_->Assign(value); }
  TPicture* BackgroundBmp() const { return backgroundBmp_.get(); }
  void SetBackgroundBmp(TPicture* value) { backgroundBmp_->Assign(value); }

  // Message subscribers (the gutter) are told qdeMessage before the memo handles each of its window
  // messages and qdeAfterMessage after it, in subscription order. While told qdeMessage, one may
  // set CurrentMessage().Result to qdKeepMessage: the memo then does not handle the message.
  // Subscribing twice adds nothing; unsubscribing while they are told is allowed.
  static constexpr LRESULT qdKeepMessage = 127;
  void SubscribeMessages(IqdsNotify* subscriber);
  void UnsubscribeMessages(IqdsNotify* subscriber);
  // The copy of the message being handled (after handling, with its result).
  TMessage& CurrentMessage() { return currentMessage_; }
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  // The window, then the format thread in umBackground.
  void CreateHandle() override;
  // The format thread ends with the window.
  void DestroyWindowHandle() override;
  // The window's own text is always empty; setting it is ignored.
  void WMGetText(TMessage& message) override;
  void WMGetTextLength(TMessage& message) override;
  void WMSetText(TMessage& message) override;

  // IqdFormatClient: the memo's part.
  void StoreUpdateMode(TqdUpdateMode mode) override { updateMode_ = mode; }
  bool FormatPending() const override { return false; }
  void FormatPendingNow() override {}

private:
  void drawingChanged(TObject* sender);
  // Tells the message subscribers event; stops when the memo is destroyed (destroyed is the flag of
  // the calling message frame).
  void notifyMessageSubscribers(TqdEvent event, const bool& destroyed);

  TBorderStyle borderStyle_ = bsSingle;
  TScrollStyle scrollBars_ = ssVertical;
  TqdUpdateMode updateMode_ = umBackground;
  TqdFormatScheduler formatScheduler_;
  std::unique_ptr<TPen> endOfTextMark_;
  std::unique_ptr<TPen> rightLinePen_;
  std::unique_ptr<TPen> specUnderline_;
  std::unique_ptr<TFont> altFont_;
  std::unique_ptr<TPicture> backgroundBmp_;
  std::vector<IqdsNotify*> messageSubscribers_;  // null where one left while they were told
  int notifying_ = 0;                            // notifications running (nested ones included)
  TMessage currentMessage_;
  // A flag of each WndProc running on this memo (nested ones included), set by the destructor.
  std::vector<bool*> messageFrames_;
};
