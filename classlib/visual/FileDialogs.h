// The common file dialogs: TCommonDialog, TOpenDialog and TSaveDialog over GetOpenFileNameW and
// GetSaveFileNameW.
//
// Execute shows the dialog modally and returns whether the user confirmed; a cancelled or failed
// dialog leaves FileName, Files, FilterIndex and Options as they were. The dialog runs with the
// class library's hook procedure: its messages reach WndProc (CDN_FILEOK asks OnCanClose, the
// selection, folder and type changes fire their events), and OnShow fires once the dialog is shown
// (its Handle is then the hook's dialog window, a child of the dialog the user sees), OnClose after
// it has closed.
//
// Filter holds "description|pattern" pairs separated by '|' ("Text (*.txt)|*.txt|All|*.*"); an empty
// Filter shows every file. FilterIndex counts from 1. DefaultExt is added to a typed name without
// an extension. With ofAllowMultiSelect, Files holds every chosen file with its full path and
// FileName the first of them; otherwise Files holds FileName.
//
// With the class library's modal hook set (Dialogs.h), Execute shows nothing: it fires OnShow,
// hands the hook a FileDialog request (Caption: Title, Text: Filter, Flags: the OFN_ options,
// FileName: FileName, Source: the dialog), and takes an answer of 1 as the user's choice of the
// request's FileName, which OnCanClose may still refuse (then Execute returns false); OnClose
// fires last.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

struct tagOFNW;  // OPENFILENAMEW of <commdlg.h>

// The base of the common dialogs: a component that shows a modal system dialog.
class TCommonDialog : public TComponent {
  KESTRUM_CLASS(TCommonDialog, TComponent)

public:
  explicit TCommonDialog(TComponent* owner);

  // Shows the dialog owned by the active window, or by parent; true when the user confirmed.
  virtual bool Execute() = 0;
  virtual bool Execute(HWND parent) = 0;

  // The dialog's window while it is shown, else null.
  HWND Handle() const { return handle_; }
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool ctl3D) { ctl3D_ = ctl3D; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int context) { helpContext_ = context; }

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

protected:
  virtual void DoShow();
  virtual void DoClose();
  void SetHandle(HWND handle) { handle_ = handle; }
  // The window that owns a dialog shown without a parent: the application's active window.
  static HWND DefaultParent();

private:
  HWND handle_ = nullptr;
  bool ctl3D_ = true;
  int helpContext_ = 0;
};

KESTRUM_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
             ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
             ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
             ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden)
using TOpenOptions = TSet<TOpenOption>;

// The OFN_ flags of options (without the hook and template flags).
unsigned long OpenOptionsToFlags(TOpenOptions options);

class TOpenDialog : public TCommonDialog {
  KESTRUM_CLASS(TOpenDialog, TCommonDialog)

public:
  explicit TOpenDialog(TComponent* owner);
  ~TOpenDialog() override;

  bool Execute() override { return Execute(DefaultParent()); }
  bool Execute(HWND parent) override;

  // While the dialog is shown: the path of the file selected in it now.
  AnsiString FileName() const;
  void SetFileName(const AnsiString& fileName) { fileName_ = fileName; }
  TStrings* Files() const { return files_.get(); }
  const AnsiString& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const AnsiString& ext) { defaultExt_ = ext; }
  const AnsiString& Filter() const { return filter_; }
  void SetFilter(const AnsiString& filter) { filter_ = filter; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int index) { filterIndex_ = index; }
  const AnsiString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const AnsiString& dir) { initialDir_ = dir; }
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title) { title_ = title; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions options) { options_ = options; }
  // A dialog template resource of the program that the dialog shows below its own controls
  // (empty: none).
  const AnsiString& Template() const { return template_; }
  void SetTemplate(const AnsiString& name) { template_ = name; }

  TCloseQueryEvent OnCanClose;
  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnFolderChange;
  TNotifyEvent OnTypeChange;

  // The filter list of the dialog record: '|' replaced by zero characters, the list ended by two
  // zeros; empty for an empty filter (the record then holds null).
  static std::u16string FilterList(const AnsiString& filter);
  static std::u16string WideFilterList(const UnicodeString& filter);
  // The names of a returned file buffer: with multiSelect, a directory followed by names
  // (separated by zeros, or by blanks for old-style dialogs), each name joined to the directory
  // unless it is a full path; a single item is a full path. Without multiSelect, the one path.
  static void SplitFileNames(const char16_t* buffer, int size, bool multiSelect, bool oldStyle, TStrings* files);
  static std::vector<std::u16string> SplitWideFileNames(const char16_t* buffer, int size, bool multiSelect,
                                                        bool oldStyle);

protected:
  // The dialog record as Execute shows it: size, owner, instance, flags from Options with the
  // class library's hook, the template, the filter, filter index, file buffer (holding FileName),
  // initial directory, title and default extension. The strings point into this object and stay
  // valid until the next call.
  void InitRecord(tagOFNW& record, HWND parent);
  // Runs dialogFunction (GetOpenFileNameW or GetSaveFileNameW) on the record built by InitRecord
  // and takes over the results when the user confirmed; with the modal hook set, asks the hook.
  bool DoExecute(int (*dialogFunction)(tagOFNW*), HWND parent);
  // The hook's messages (msg, wParam, lParam); returns the hook's result.
  virtual std::intptr_t HookMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

  virtual bool DoCanClose();
  virtual void DoSelectionChange();
  virtual void DoFolderChange();
  virtual void DoTypeChange();

private:
  friend struct FileDialogHook;
  bool executeThroughHook(unsigned long flags);

  AnsiString fileName_;
  std::unique_ptr<TStrings> files_;
  AnsiString defaultExt_;
  AnsiString filter_;
  int filterIndex_ = 1;
  AnsiString initialDir_;
  AnsiString title_;
  TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
  AnsiString template_;
  // The strings of the record being shown.
  std::u16string buffer_, filterList_, initialDirW_, titleW_, defaultExtW_, templateW_;
  tagOFNW* shown_ = nullptr;  // the record while the dialog is shown
};

class TSaveDialog : public TOpenDialog {
  KESTRUM_CLASS(TSaveDialog, TOpenDialog)

public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
  using TOpenDialog::Execute;
  bool Execute(HWND parent) override;
};
