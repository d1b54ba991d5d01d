// TQuendaMemoU: the rich-text memo control, a windowed control over the memo's text. It is its
// portable model (TQuendaMemoModel: text, selection, replacement and undo, streams, styled ranges,
// the change pipeline, view, caret and scroll bars) joined to a window: the control serves the
// model's window requests over its handle, measures text with GDI in the memo's fonts, and hands
// the window's messages (scroll bars, focus, size, fonts, the format thread's slices) to the model.
// This part also holds its border and scroll-bar styles, a Unicode window whose own text stays
// empty (the text is reached through the memo's interface only), the format thread that lives with
// the window in umBackground, the message subscribers that see (and may keep) each window message,
// the drawing objects it owns, the string views, the check that a component is a memo, and the
// class's registration for form files.
#pragma once

#include "classlib/visual/Controls.h"
#include "classlib/visual/Graphics.h"
#include "components/memo/QdFormatThreadWindows.h"
#include "components/memo/QdMemoInput.h"
#include "components/memo/QdMemoInputWindows.h"
#include "components/memo/QdMemoPainterWindows.h"
#include "components/memo/QdsCollapseHandlerU.h"
#include "components/memo/QuendaMemoModel.h"
#include "components/memo/QuendaMemoUStrings.h"
#include "components/memo/QuendaTypes.h"

#include <memory>
#include <vector>

class TqdGdiMetrics;

class TQuendaMemoU : public TCustomControl, public TQuendaMemoModel, private TqdControlFormatClient {
  KESTRUM_CLASS(TQuendaMemoU, TCustomControl)
  KESTRUM_MESSAGE_MAP(TQuendaMemoU, TCustomControl, {WM_QDUPDATEBKG, &TQuendaMemoU::QDUpdateBkg})

public:
  // Cursor crIBeam, its own colour (clWindow) and font ("Arial"), 100 x 60, a tab stop; the memo's
  // cursors loaded (QdStartMemoUnit). The model serves the control's window and measures in its
  // fonts from the start.
  explicit TQuendaMemoU(TComponent* owner);
  // Ends the format thread first. A memo destroyed while it handles one of its own messages
  // leaves those message frames without touching it again.
  ~TQuendaMemoU() override;

  // Names both bases know: the control's client area, the model's text length.
  using TControl::ClientWidth;
  using TControl::SetClientWidth;
  using TQuendaMemoModel::GetTextLen;

  // The memo component names: null for null, else the memo, else "Internal error: component is
  // not a TQuendaMemoU".
  static TQuendaMemoU* CheckMemo(TComponent* component);
  // Registers the memo's classes for form files (once; QdStartMemoUnit does it).
  static void RegisterMemoClasses();

  // bsSingle (a client edge with Ctl3D, else a border) or bsNone; a change recreates the window.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // Which bars the window has; a change sets the model's bar flags and recreates the window.
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  // How changed paragraphs are formatted (stored by the model); switching ends or starts the
  // format thread.
  TqdUpdateMode UpdateMode() const override { return TQuendaMemoModel::UpdateMode(); }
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

  // The string views: one item per display line (the published Lines; setting assigns to it) and
  // one per paragraph.
  TQuendaLinesStrings* Lines() const { return lines_.get(); }
  void SetLines(TStrings* value) { lines_->Assign(value); }
  TQuendaParaStrings* ParaStrings() const { return paraStrings_.get(); }
  // The library's version text; setting it (from a form) does nothing.
  UnicodeString VersionText() const { return UnicodeString(Version()); }
  void SetVersionText(const UnicodeString&) {}

  // The collapse handler: a new one is attached to the memo (the one held before detached) and
  // watched, so that the memo forgets it when it is destroyed; the memo's destruction detaches it.
  TqdsCollapseHandlerU* CollapseHandler() const { return collapseHandler_; }
  void SetCollapseHandler(TqdsCollapseHandlerU* value);
  void Notification(TComponent* component, TOperation operation) override;

  // Formats for an outside canvas (printing) at width pixels: the text measured there in the memo's
  // fonts and formatted whole, the window's view left as it is. The canvas must live while it is
  // set. A null canvas formats for the window again (nothing without a window).
  void FormatText(TCanvas* canvas, int width);
  TCanvas* OutsideCanvas() const { return outsideCanvas_; }
  // Draws display lines first .. last on canvas with the first line's top left at (x, y), through
  // the paint handler, as they are formatted now; the window's view stays, and so does the canvas
  // FormatText set.
  void DrawLines(TCanvas* canvas, int first, int last, int x, int y);

  // OnChange after the subscribers are told; with message subscribers, CM_TEXTCHANGED first.
  void Change() override;
  // After reading from a form: the model's set-up (a fresh history, keywords applied or the text
  // formatted).
  void Loaded() override;
  // Keeps the view in step with the new size (no blank space below the last line).
  void SetBounds(int left, int top, int width, int height) override;

  // ---- Painting, keyboard and mouse (QuendaMemoUPaint, QuendaMemoUInput) ----
  // The keyboard and mouse logic and the painter of this memo.
  TqdMemoInput* Input() const { return input_.get(); }
  TqdMemoPainter* Painter() const { return painter_.get(); }
  // The context number of the last context click (0: none); an OnContext handler may clear it to
  // keep the context menu of a right click closed.
  int ContextNumber() const { return input_->Context(); }
  void SetContextNumber(int value) { input_->SetContext(value); }
  // The column block as text (empty without one).
  UnicodeString SelectedBlockText();
  // The command tests of the edit actions.
  bool CanCut() const { return input_->CanCut(); }
  bool CanCopy() const { return input_->CanCopy(); }
  bool CanPaste() const { return input_->CanPaste(); }
  bool CanDelete() const { return input_->CanDelete(); }
  bool CanSelectAll() const { return input_->CanSelectAll(); }
  // A click on a highlighted run with a context number: the number and the run's offsets.
  TqdContextEvent OnContext;
  // After the memo's own handling of a press.
  TMouseEvent OnAfterMouseDown;
  // The built-in menu as it opens (sender: the menu).
  TNotifyEvent OnInternalPopup;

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
  // The window, its scroll bars and display width, then the format thread in umBackground.
  void CreateHandle() override;
  // The format thread ends with the window, and the caret when focused.
  void DestroyWindowHandle() override;
  // The model is told it is being read from a form until Loaded.
  void ReadState(TReader* reader) override;
  // The scroll-bar messages go to the model's tables; the result is 0.
  void WMVScroll(TWMScroll& message) override;
  void WMHScroll(TWMScroll& message) override;
  // The caret is made or destroyed with the focus, and the selection repainted.
  void WMSetFocus(TWMSetFocus& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  // The measures follow the font: everything formatted again.
  void CMFontChanged(TMessage& message) override;
  // Nothing: the message is sent for the message subscribers, and the memo repaints the lines a
  // change touched itself (a control's whole-window repaint would follow every keystroke).
  void CMTextChanged(TMessage& message) override;
  // The format thread's message: one background slice.
  virtual void QDUpdateBkg(TMessage& message);
  // The window's own text is always empty; setting it is ignored.
  void WMGetText(TMessage& message) override;
  void WMGetTextLength(TMessage& message) override;
  void WMSetText(TMessage& message) override;

  // ---- Painting, keyboard and mouse (QuendaMemoUPaint, QuendaMemoUInput) ----
  // Paints through the painter; WM_ERASEBKGND is swallowed (every pixel is painted).
  void Paint() override;
  void WMPaint(TWMPaint& message) override;
  void WMEraseBkgnd(TWMEraseBkgnd& message) override;
  // Keys and characters go to the input logic after the events (OnKeyDown, OnKeyPress).
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyUp(std::uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void WMChar(TWMKey& message) override;
  void WMIMEChar(TMessage& message) override;
  // The composition window at the caret in the memo's font, then the platform's handling.
  void WMIMEStartComposition(TMessage& message) override;
  void WMGetDlgCode(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
  // The right arrow over the left margin's line selection.
  void WMSetCursor(TWMSetCursor& message) override;
  void WMCut(TMessage& message) override;
  void WMCopy(TMessage& message) override;
  void WMPaste(TMessage& message) override;
  void WMUndo(TMessage& message) override;

  // IqdFormatClient: the memo's part.
  void StoreUpdateMode(TqdUpdateMode mode) override { TQuendaMemoModel::SetUpdateMode(mode); }
  bool FormatPending() const override;
  void FormatPendingNow() override;

private:
  class TWindowServices;
  // The model serves this window (services, sender, measuring context); detachWindow undoes it.
  void attachWindow();
  void detachWindow();
  void drawingChanged(TObject* sender);
  // The wave of the special underline follows the pen's width.
  void specUnderlineChanged(TObject* sender);
  // The alternate font changed: measured again, then repainted.
  void altFontChanged(TObject* sender);
  // Makes the GDI measure for the memo font and the alternate font (on the outside canvas when one
  // is set), then FontChanged.
  void measureFonts();
  // The GDI measure in the memo's fonts on the outside canvas, else on the memory context.
  void makeMeasure();
  // Without a window, the model formats for the control's width.
  void followWidth();
  // Tells the message subscribers event; stops when the memo is destroyed (destroyed is the flag of
  // the calling message frame).
  void notifyMessageSubscribers(TqdEvent event, const bool& destroyed);

  // ---- Painting, keyboard and mouse ----
  class TInputHost;
  struct TInputHostDeleter {
    void operator()(TInputHost* host) const;
  };
  void makeInput();
  TqdPaintStyle paintStyle();
  TqdMemoMenu* builtInMenu();
  void internalPopup(TObject* sender);
  std::unique_ptr<TInputHost, TInputHostDeleter> inputHost_;
  std::unique_ptr<TqdMemoInput> input_;
  std::unique_ptr<TqdMemoPainter> painter_;
  std::unique_ptr<TqdMemoMenu> menu_;
  LOGFONTW paintedFont_{};
  LOGFONTW paintedAltFont_{};

  TBorderStyle borderStyle_ = bsSingle;
  TScrollStyle scrollBars_ = ssVertical;
  TqdFormatScheduler formatScheduler_;
  struct TWindowServicesDeleter {
    void operator()(TWindowServices* services) const;
  };
  std::unique_ptr<TWindowServices, TWindowServicesDeleter> windowServices_;
  HDC formatDc_ = nullptr;  // a memory context the measure selects its fonts into
  std::unique_ptr<TqdGdiMetrics> metrics_;
  TCanvas* outsideCanvas_ = nullptr;
  TqdsCollapseHandlerU* collapseHandler_ = nullptr;
  IqdCollapseHandlerU* collapseInterface_ = nullptr;  // the interface held (attached)
  std::unique_ptr<TQuendaLinesStrings> lines_;
  std::unique_ptr<TQuendaParaStrings> paraStrings_;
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
