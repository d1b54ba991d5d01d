// The windowless base of the library's labels: the text's layout settings (alignment, multi-line,
// accelerator, ellipsis options), a focus control its accelerator reaches, anti-aliasing of its font,
// twinkling, and the sink of a validator's error message. The labels derive from it and paint and
// size themselves (CorrectBounds).
//
// Twinkling alternates a visible phase (TwinkleVisible ms, the text as usual) and an invisible one
// (TwinkleInVisible ms, the text in TwinkleColor, or none with clNone) on a timer that exists only
// while Twinkle is on at run time. Phase lengths are kept within what the timer runs (1 .. 65535 ms);
// a new length applies from the next phase.
#pragma once

#include "components/controls/KWOBaseGraphicControl.h"
#include "components/controls/KWOLabelRules.h"
#include "components/controls/KWOValidation.h"

#include <memory>

class TKWOTimer;

class TKWOBaseLabel : public TKWOBaseGraphicControl, public IKWOValidatingMsgControl {
  KESTRUM_CLASS(TKWOBaseLabel, TKWOBaseGraphicControl)

public:
  explicit TKWOBaseLabel(TComponent* owner);
  ~TKWOBaseLabel() override;

  bool GetInterface(const TGUID& iid, void*& object) override;

  // Index 0 AutoSize (then CorrectBounds), 1 MultiLine (GetChange), 2 ShowAccelChar (repaint),
  // 3 Twinkle (the timer made or freed; off shows the visible phase at once). Only on a change.
  bool GetBool(int index) const;
  void SetBool(int index, bool value);
  bool AutoSize() const { return autoSize_; }
  bool MultiLine() const { return multiLine_; }
  bool ShowAccelChar() const { return showAccelChar_; }
  bool Twinkle() const { return twinkle_; }
  // Index 0 TwinkleVisible, 1 TwinkleInVisible, kept within 1 .. 65535.
  int GetInteger(int index) const { return index == 0 ? twinkleVisible_ : twinkleInVisible_; }
  void SetInteger(int index, int value);
  TColor TwinkleColor() const { return twinkleColor_; }
  void SetTwinkleColor(TColor value);
  // Whether the visible phase is showing (always while not twinkling).
  bool TwinklePhase() const { return twinklePhase_; }
  bool UseGlobalTimer() const { return useGlobalTimer_; }
  void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
  TKWOTimer* TwinkleTimer() const { return timer_.get(); }

  TKWOAlignment Alignment() const { return alignment_; }
  void SetAlignment(TKWOAlignment value);
  TKWOLabelOptions Options() const { return options_; }
  void SetOptions(TKWOLabelOptions value);
  // The font's quality: antialiased when on, the default when off.
  bool Antialiased() const { return antialiased_; }
  void SetAntialised(bool value);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetControl(TWinControl* value);

  // The text to show: the caption.
  virtual AnsiString GetLabelText() { return Caption(); }
  // Whether the label is a control of a status bar.
  virtual bool GetStatusControl() { return false; }
  // CorrectBounds, then the label repainted.
  void GetChange(TObject* sender) override;

  // IKWOValidatingMsgControl: the caption shows the message (the level is not used).
  void SetErrorMessage(const UnicodeString& text, int level) override;
  UnicodeString GetLastErrorMessage() override { return UnicodeString(Caption()); }

  // The system's font smoothing.
  static bool SystemFontSmoothingState();

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Transparent with an empty text.
  bool GetEmpty() override;
  // Not while loading: the canvas takes the font (not while reading), then GetChange.
  virtual void FontChange(TObject* sender);
  // Sizes the label to its text; nothing here.
  virtual void CorrectBounds() {}
  // Brings the font's quality in line with Antialiased; whether it changed.
  bool CheckAntiAliasedState();
  // The text flags of the options, the reading direction and the line mode, for measuring and painting.
  std::uint32_t TextFlags() const;
  // Completes the flags of a painted text (alignment, tabs, word breaks, accelerators) and gives the
  // canvas the label's colours; false in the twinkle's hidden phase without a twinkle colour, when
  // nothing is drawn.
  bool PrepareTextOut(TCanvas* canvas, std::uint32_t& flags) const;
  // While set, CM_FONTCHANGED does not call FontChange.
  bool fontChanging_ = false;
  // Set while a label paints, so that painting does not nest.
  bool painting_ = false;

  // The accelerator focuses FocusControl.
  void CMDialogChar(TWMKey& message) override;
  void CMFontChanged(TMessage& message) override;
  // Without a hint of its own and with loShowLabelHint, the label's text is its hint.
  void CMHintShow(TCMHintShow& message) override;
  void CMTextChanged(TMessage& message) override;

private:
  void twinkleTimer(TObject* sender);
  void startTwinkling();

  bool showAccelChar_ = true;
  bool twinkle_ = false;
  bool multiLine_ = false;
  TKWOAlignment alignment_ = agTopLeft;
  TKWOLabelOptions options_;
  std::unique_ptr<TKWOTimer> timer_;
  int twinkleVisible_ = 700;
  int twinkleInVisible_ = 700;
  TColor twinkleColor_ = clNone;
  bool antialiased_ = false;
  bool useGlobalTimer_ = false;
  TWinControl* focusControl_ = nullptr;
  bool autoSize_ = true;
  bool twinklePhase_ = true;
};
