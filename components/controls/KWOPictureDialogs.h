// The library's picture dialogs: TKWOOpenPictureDialog, the open dialog with a preview area beside
// the file list, and TKWOSavePictureDialog, the same over the save dialog.
//
// The preview area is the dialog template "PICTUREDIALOGTEMPLATE" (built in memory, so that every
// program linking the library has it) with the preview panel placed over its reserved area when
// the dialog shows: a label "Picture:" with the detail of the selected file - "(None)" or the
// picture's size "(<width>x<height>)" - a preview button with the icon "PREVIEWICON", and the
// picture fitted into the rest. A selected file loads through OnCustomPictureLoad when it is set,
// else by the graphics library's picture formats (its extension chooses: BMP, icons, PNG ...); a
// name that is no file, or a file no format reads, shows "(None)". The preview button shows the
// picture at its own size in a centred modal window.
//
// A program that sets its own Template gets its own (and no preview area); an old-style dialog
// has none either.
#pragma once

#include "classlib/visual/ExtCtrls.h"
#include "components/controls/KWOFileDialogs.h"

#include <memory>


// Loads the picture of fileName into picture (the program's own picture formats).
using TKWOPictureLoadEvent = TClosure<void(TObject* Sender, TPicture* Picture, const UnicodeString& FileName)>;

class TKWOOpenPictureDialog : public TKWOOpenDialog {
  KESTRUM_CLASS(TKWOOpenPictureDialog, TKWOOpenDialog)

public:
  // The template the dialog shows its preview area with.
  static constexpr const char* kTemplateName = "PICTUREDIALOGTEMPLATE";

  explicit TKWOOpenPictureDialog(TComponent* owner);
  ~TKWOOpenPictureDialog() override;

  using TKWOOpenDialog::Execute;
  bool Execute(HWND parent) override;

  // The preview area: the panel holding the label, the button and the image.
  TPanel* PicturePanel() const { return picturePanel_.get(); }
  TLabel* PictureLabel() const { return pictureLabel_.get(); }
  TButton* PreviewButton() const;
  TImage* ImageCtrl() const { return imageCtrl_.get(); }
  // The picture shown for the selected file (empty when none).
  TPicture* Picture() const { return imageCtrl_->Picture(); }

  // What the preview button does: the picture at its size (plus a 5-pixel margin) in a centred
  // dialog-style window, shown modally; nothing without a picture.
  void Preview();

  TKWOPictureLoadEvent OnCustomPictureLoad;

protected:
  // The selection's picture and detail, then the selection event.
  void DoSelectionChange() override;
  // Places the preview area into the dialog, then the show event.
  void DoShow() override;
  // The dialog's window going: the preview area leaves it first.
  std::intptr_t HookMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  void PrepareRecord(tagOFNW& record) override;
  // Shows the dialog through dialogFunction (GetOpenFileNameW or GetSaveFileNameW) with the
  // preview area.
  bool ExecuteWithPreview(int (*dialogFunction)(tagOFNW*), HWND parent);

private:
  class TPreviewButton;
  // Shows the picture's detail (or "(None)") in the label and enables the preview with a picture.
  void showDetail(bool shown);
  void previewClick(TObject* sender);
  void leaveDialog();

  std::unique_ptr<TPanel> picturePanel_;
  std::unique_ptr<TLabel> pictureLabel_;
  std::unique_ptr<TPreviewButton> previewButton_;
  std::unique_ptr<TPanel> imagePanel_;
  std::unique_ptr<TImage> imageCtrl_;
  UnicodeString pictureFile_;  // the file the picture came from
  HICON previewIcon_ = nullptr;
  void* template_ = nullptr;  // the template while the dialog is shown (global memory)
};

class TKWOSavePictureDialog : public TKWOOpenPictureDialog {
  KESTRUM_CLASS(TKWOSavePictureDialog, TKWOOpenPictureDialog)

public:
  explicit TKWOSavePictureDialog(TComponent* owner) : TKWOOpenPictureDialog(owner) {}
  using TKWOOpenPictureDialog::Execute;
  bool Execute(HWND parent) override;
};
