// The library's open and save dialogs: TKWOOpenDialog and TKWOSaveDialog, the class library's
// dialogs with wide DefaultExt, FileName, Filter, InitialDir and Title and a wide list of the chosen
// Files, kept in form data beside their UTF-7 companions ("FileNameUTF7", ...).
//
// Execute builds the dialog record as the class library does (options, hook, template, owner,
// filter index) and shows it with the wide texts; when the user confirms, FileName and Files take
// the chosen names (with ofAllowMultiSelect: the directory joined to each name unless the name
// starts with "\" or a drive, "C:\"; a single item as it is), ofExtensionDifferent and ofReadOnly
// follow the dialog's answer and FilterIndex the type chosen. A cancelled or failed dialog changes
// nothing. A FileName longer than the dialog's buffer is cut to leave room for its terminator.
//
// While the dialog is open, FileName is the dialog's current path, read as a wide path, and
// OnCanClose sees Files filled with the chosen names; refusing keeps the dialog open.
#pragma once

#include "classlib/visual/FileDialogs.h"
#include "components/runtime/KWOWideStrings.h"

#include <memory>
#include <string>

class TKWOOpenDialog : public TOpenDialog {
  KESTRUM_CLASS(TKWOOpenDialog, TOpenDialog)

public:
  explicit TKWOOpenDialog(TComponent* owner);
  ~TKWOOpenDialog() override;

  using TOpenDialog::Execute;
  bool Execute(HWND parent) override;

  const UnicodeString& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const UnicodeString& value) { defaultExt_ = value; }
  // While the dialog is open, its current path; else the name last chosen or set.
  UnicodeString FileName() const;
  void SetFileName(const UnicodeString& value) { fileName_ = value; }
  const UnicodeString& Filter() const { return filter_; }
  void SetFilter(const UnicodeString& value) { filter_ = value; }
  const UnicodeString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const UnicodeString& value) { initialDir_ = value; }
  const UnicodeString& Title() const { return title_; }
  void SetTitle(const UnicodeString& value) { title_ = value; }
  TKWOWideStringList* Files() const { return files_.get(); }

protected:
  void DefineProperties(TFiler* filer) override;
  // Shows the dialog through dialogFunction (GetOpenFileNameW or GetSaveFileNameW).
  bool DoExecuteUnicode(int (*dialogFunction)(tagOFNW*), HWND parent);
  // CDN_FILEOK asks OnCanClose with Files filled (and cleared afterwards); a refusal answers 1.
  std::intptr_t HookMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  // The wide record just before it is shown (a derived dialog's template).
  virtual void PrepareRecord(tagOFNW& /*record*/) {}

private:
  static int runWide(tagOFNW* record);
  void takeNames(const char16_t* buffer, int size);

  UnicodeString defaultExt_, fileName_, filter_, initialDir_, title_;
  std::unique_ptr<TKWOWideStringList> files_;
  // The texts of the record being shown.
  std::u16string buffer_, filterList_;
  int (*dialogFunction_)(tagOFNW*) = nullptr;
  bool executing_ = false;  // between Execute's start and end
  bool shownWide_ = false;  // the wide dialog ran (not the class library's modal hook)
};

class TKWOSaveDialog : public TKWOOpenDialog {
  KESTRUM_CLASS(TKWOSaveDialog, TKWOOpenDialog)

public:
  explicit TKWOSaveDialog(TComponent* owner) : TKWOOpenDialog(owner) {}
  using TKWOOpenDialog::Execute;
  bool Execute(HWND parent) override;
};
