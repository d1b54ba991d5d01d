// TCommonDialog, TOpenDialog and TSaveDialog over the wide common dialogs.
#include "classlib/visual/FileDialogs.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// Characters of the file buffer: enough for many names chosen at once.
constexpr int kFileBufferSize = 32768;

// Goes through UnicodeString, so callers hand over narrow text and get the UTF-16 units the wide
// dialog functions need.
std::u16string wide(const AnsiString& text) { return UnicodeString(text).Units(); }

// An empty string becomes a null pointer, which the dialog reads as "not given": a null title, for
// instance, brings the system's own. The pointer is valid only while s lives unchanged, so
// InitRecord keeps its strings in members.
const wchar_t* ptr(const std::u16string& s) {
  return s.empty() ? nullptr : reinterpret_cast<const wchar_t*>(s.c_str());
}

// A leading backslash counts as full, which covers network paths. The drive form needs at least
// one character after the backslash: "C:\a" is full, "C:\" alone is not.
bool isFullPath(std::u16string_view name) {
  return (!name.empty() && name[0] == u'\\') || (name.size() > 3 && name[1] == u':' && name[2] == u'\\');
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCommonDialog
// ---------------------------------------------------------------------------------------------

TCommonDialog::TCommonDialog(TComponent* owner) : TComponent(owner) {}

void TCommonDialog::DoShow() {
  if (OnShow) OnShow(this);
}

void TCommonDialog::DoClose() {
  if (OnClose) OnClose(this);
}

// Before Application exists, or after it has gone, the calling thread's active window serves as
// the parent.
HWND TCommonDialog::DefaultParent() { return Application ? Application->ActiveWindowHandle() : GetActiveWindow(); }

void TCommonDialog::Publish(TPublisher<TCommonDialog>& p) {
  p.Property("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D).Default(true);
  p.Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
  p.Property("OnShow", &TCommonDialog::OnShow);
  p.Property("OnClose", &TCommonDialog::OnClose);
}

// ---------------------------------------------------------------------------------------------
// TOpenDialog
// ---------------------------------------------------------------------------------------------

unsigned long OpenOptionsToFlags(TOpenOptions options) {
  // ofOldStyleDialog has no row because it works the other way round: its absence sets a flag.
  static constexpr struct {
    TOpenOption option;
    unsigned long flag;
  } kFlags[] = {
      {ofReadOnly, OFN_READONLY},
      {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
      {ofHideReadOnly, OFN_HIDEREADONLY},
      {ofNoChangeDir, OFN_NOCHANGEDIR},
      {ofShowHelp, OFN_SHOWHELP},
      {ofNoValidate, OFN_NOVALIDATE},
      {ofAllowMultiSelect, OFN_ALLOWMULTISELECT},
      {ofExtensionDifferent, OFN_EXTENSIONDIFFERENT},
      {ofPathMustExist, OFN_PATHMUSTEXIST},
      {ofFileMustExist, OFN_FILEMUSTEXIST},
      {ofCreatePrompt, OFN_CREATEPROMPT},
      {ofShareAware, OFN_SHAREAWARE},
      {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN},
      {ofNoTestFileCreate, OFN_NOTESTFILECREATE},
      {ofNoNetworkButton, OFN_NONETWORKBUTTON},
      {ofNoLongNames, OFN_NOLONGNAMES},
      {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS},
      {ofEnableIncludeNotify, OFN_ENABLEINCLUDENOTIFY},
      {ofEnableSizing, OFN_ENABLESIZING},
      {ofDontAddToRecent, OFN_DONTADDTORECENT},
      {ofForceShowHidden, OFN_FORCESHOWHIDDEN},
  };
  // OFN_EXPLORER is set unless the old style is asked for. So {ofHideReadOnly, ofEnableSizing}
  // gives OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING.
  unsigned long flags = options.Contains(ofOldStyleDialog) ? 0 : OFN_EXPLORER;
  for (const auto& f : kFlags) {
    if (options.Contains(f.option)) flags |= f.flag;
  }
  return flags;
}

// The hook procedure of every file dialog: finds the dialog object and passes the message on.
// Exceptions of event handlers cannot cross the dialog's own code: the first one is kept, the
// dialog is cancelled, and Execute raises it once the dialog has closed.
struct FileDialogHook {
  // One slot per thread is enough to link Proc and DoExecute, as the dialog calls its hook on the
  // thread that opened it.
  static thread_local std::exception_ptr pending;

  static UINT_PTR CALLBACK Proc(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    TOpenDialog* dialog;
    // Only WM_INITDIALOG carries the record, whose lCustData InitRecord set to the dialog object.
    // The pointer is stored in the window here so that later messages can find it.
    if (msg == WM_INITDIALOG) {
      dialog = reinterpret_cast<TOpenDialog*>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
      SetWindowLongPtrW(hdlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
      dialog->SetHandle(hdlg);
    } else {
      dialog = reinterpret_cast<TOpenDialog*>(GetWindowLongPtrW(hdlg, GWLP_USERDATA));
    }
    // Messages that arrive before WM_INITDIALOG find no object yet. Once an exception is kept,
    // further handlers are not run while the dialog closes.
    if (!dialog || pending) return 0;
    try {
      return static_cast<UINT_PTR>(dialog->HookMessage(msg, wParam, lParam));
    } catch (...) {
      pending = std::current_exception();
      // An Explorer-style hook receives a child window of the real dialog, so Cancel must go to
      // its parent; in the old style hdlg is the dialog itself. The command is posted, not sent,
      // so the current message finishes first.
      const HWND box = dialog->options_.Contains(ofOldStyleDialog) ? hdlg : GetParent(hdlg);
      PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
      return 0;
    }
  }
};

thread_local std::exception_ptr FileDialogHook::pending;

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

// While an Explorer-style dialog is open this asks it for the path now selected, so event handlers
// see the live choice. Without a window, in the old style, or when the dialog reports an error or
// a path too long for the buffer, the stored name is returned.
AnsiString TOpenDialog::FileName() const {
  if (!Handle() || options_.Contains(ofOldStyleDialog)) return fileName_;
  std::vector<wchar_t> path(kFileBufferSize, L'\0');
  const LRESULT n = SendMessageW(GetParent(Handle()), CDM_GETFILEPATH, path.size(), reinterpret_cast<LPARAM>(path.data()));
  if (n <= 0 || n > static_cast<LRESULT>(path.size())) return fileName_;
  return AnsiString(UnicodeString(reinterpret_cast<const char16_t*>(path.data())));
}

std::u16string TOpenDialog::FilterList(const AnsiString& filter) { return WideFilterList(UnicodeString(filter)); }

// Turns the bars into zeros and ends the list with two more: "Text|*.txt", 10 units, becomes
// "Text", zero, "*.txt", zero, zero, 12 units. An empty filter stays empty, so that ptr passes
// null instead of a list without entries.
std::u16string TOpenDialog::WideFilterList(const UnicodeString& filter) {
  if (filter.IsEmpty()) return {};
  std::u16string list = filter.Units();
  for (char16_t& c : list) {
    if (c == u'|') c = u'\0';
  }
  list.push_back(u'\0');
  list.push_back(u'\0');
  return list;
}

void TOpenDialog::SplitFileNames(const char16_t* buffer, int size, bool multiSelect, bool oldStyle, TStrings* files) {
  files->Clear();
  for (const std::u16string& name : SplitWideFileNames(buffer, size, multiSelect, oldStyle))
    files->Add(AnsiString(UnicodeString(name)));
}

// With several names the first item is the folder and the rest are names in it: "C:\dir", "a.txt",
// "b.txt" give "C:\dir\a.txt" and "C:\dir\b.txt". A single item is already the whole path and is
// returned as it stands. At most size units are read, even if no zero is found.
std::vector<std::u16string> TOpenDialog::SplitWideFileNames(const char16_t* buffer, int size, bool multiSelect,
                                                            bool oldStyle) {
  std::vector<std::u16string> names;
  const std::u16string_view all(buffer, static_cast<std::size_t>(size));
  const std::u16string_view first = all.substr(0, std::min(all.find(u'\0'), all.size()));
  std::vector<std::u16string_view> items;
  if (!multiSelect) {
    items.push_back(first);
  } else if (oldStyle) {  // blank-separated names up to the first zero
    for (std::size_t at = 0; at < first.size();) {
      const std::size_t next = std::min(first.find(u' ', at), first.size());
      items.push_back(first.substr(at, next - at));
      at = next + 1;
    }
  } else {  // zero-separated names up to the first empty one
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t next = std::min(all.find(u'\0', at), all.size());
      if (next == at) break;
      items.push_back(all.substr(at, next - at));
      at = next + 1;
    }
  }
  // Blanks in a row in the old style leave empty items, and so does an empty buffer. Dropping them
  // first keeps the count below right and makes dir.back() valid.
  std::erase_if(items, [](std::u16string_view item) { return item.empty(); });
  if (items.empty()) return names;
  if (items.size() == 1) {
    names.emplace_back(items[0]);
    return names;
  }
  std::u16string dir(items[0]);
  // The root of a drive, "C:\", already ends in a backslash and must not get a second one.
  if (dir.back() != u'\\') dir.push_back(u'\\');
  for (std::size_t i = 1; i < items.size(); ++i) {
    names.push_back(isFullPath(items[i]) ? std::u16string(items[i]) : dir + std::u16string(items[i]));
  }
  return names;
}

// Fills the record with pointers into this object's own strings and buffer. They must not be
// changed or reassigned until the dialog function has returned, so this must not run again for the
// same object while its dialog is open.
void TOpenDialog::InitRecord(tagOFNW& record, HWND parent) {
  OPENFILENAMEW& ofn = record;
  ofn = OPENFILENAMEW{};
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = parent;
  ofn.hInstance = GetModuleHandleW(nullptr);
  ofn.Flags = OpenOptionsToFlags(options_) | OFN_ENABLEHOOK;
  ofn.lpfnHook = &FileDialogHook::Proc;
  ofn.lCustData = reinterpret_cast<LPARAM>(this);
  templateW_ = wide(template_);
  if (!templateW_.empty()) {
    ofn.Flags |= OFN_ENABLETEMPLATE;
    ofn.lpTemplateName = ptr(templateW_);
  }
  filterList_ = FilterList(filter_);
  ofn.lpstrFilter = ptr(filterList_);
  // Filter entries count from 1; negative values are passed as 0.
  ofn.nFilterIndex = static_cast<DWORD>(filterIndex_ > 0 ? filterIndex_ : 0);
  // Zero-filled on each run, so no names remain from an earlier one. The two extra units lie
  // beyond nMaxFile, the size the dialog is told.
  buffer_.assign(kFileBufferSize + 2, u'\0');
  // Cut to 32767 units so that a terminating zero always fits within nMaxFile.
  const std::u16string name = wide(fileName_).substr(0, kFileBufferSize - 1);
  std::copy(name.begin(), name.end(), buffer_.begin());
  ofn.lpstrFile = reinterpret_cast<wchar_t*>(buffer_.data());
  ofn.nMaxFile = kFileBufferSize;
  initialDirW_ = wide(initialDir_);
  ofn.lpstrInitialDir = ptr(initialDirW_);
  titleW_ = wide(title_);
  ofn.lpstrTitle = ptr(titleW_);
  defaultExtW_ = wide(defaultExt_);
  ofn.lpstrDefExt = ptr(defaultExtW_);
}

// Stands in for the system dialog when a modal hook is set, with the events in the same order:
// show, can-close, close. Answer 1 means accepted. A refusal by OnCanClose ends the call with
// false, where the real dialog would stay open.
bool TOpenDialog::executeThroughHook(unsigned long flags) {
  DoShow();
  TModalRequest request;
  request.Kind = TModalKind::FileDialog;
  request.Caption = title_;
  request.Text = filter_;
  request.Flags = flags;
  request.Source = this;
  request.FileName = fileName_;
  int answer = 0;
  CallModalHook(request, answer);
  bool ok = answer == 1;
  if (ok) {
    const AnsiString previous = fileName_;
    fileName_ = request.FileName;  // what OnCanClose sees as the current choice
    ok = DoCanClose();
    if (ok) {
      files_->Clear();
      files_->Add(fileName_);
    } else {
      fileName_ = previous;
    }
  }
  DoClose();
  return ok;
}

// Shared by the open and save dialogs, which differ only in the function passed in. Results are
// copied from the record only on success; after a cancel fileName_, files_ and options_ stay as
// they were. OnClose comes last, so its handler already sees the new choice.
bool TOpenDialog::DoExecute(int (*dialogFunction)(tagOFNW*), HWND parent) {
  OPENFILENAMEW ofn;
  InitRecord(ofn, parent);
  if (ModalHookSet()) return executeThroughHook(ofn.Flags);
  shown_ = &ofn;
  FileDialogHook::pending = nullptr;
  const bool ok = dialogFunction(&ofn) != 0;
  shown_ = nullptr;
  // The window is gone by now; with the handle cleared, FileName returns the stored name again.
  SetHandle(nullptr);
  if (FileDialogHook::pending) {
    // The slot is emptied before the rethrow, so the exception is raised only once. This comes
    // before any results are taken over.
    std::exception_ptr e = FileDialogHook::pending;
    FileDialogHook::pending = nullptr;
    std::rethrow_exception(e);
  }
  if (ok) {
    SplitFileNames(buffer_.data(), static_cast<int>(ofn.nMaxFile), options_.Contains(ofAllowMultiSelect),
                   options_.Contains(ofOldStyleDialog), files_.get());
    fileName_ = files_->Count() ? files_->Get(0) : AnsiString();
    // The dialog reports through Flags whether the typed extension differs from the default one
    // and how the read-only box was left. Both options are set or cleared to match, so they also
    // carry over into the next Execute.
    if (ofn.Flags & OFN_EXTENSIONDIFFERENT) options_.Include(ofExtensionDifferent);
    else options_.Exclude(ofExtensionDifferent);
    if (ofn.Flags & OFN_READONLY) options_.Include(ofReadOnly);
    else options_.Exclude(ofReadOnly);
    filterIndex_ = static_cast<int>(ofn.nFilterIndex);
  }
  DoClose();
  return ok;
}

bool TOpenDialog::Execute(HWND parent) {
  // The lambda gives the system function, which has its own calling convention, the plain
  // signature DoExecute takes.
  return DoExecute([](tagOFNW* ofn) -> int { return GetOpenFileNameW(ofn); }, parent);
}

bool TSaveDialog::Execute(HWND parent) {
  return DoExecute([](tagOFNW* ofn) -> int { return GetSaveFileNameW(ofn); }, parent);
}

std::intptr_t TOpenDialog::HookMessage(unsigned msg, std::uintptr_t, std::intptr_t lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // Explorer-style dialogs raise OnShow at CDN_INITDONE instead, so each style raises it once.
      if (options_.Contains(ofOldStyleDialog)) DoShow();
      return 1;
    case WM_NOTIFY: {
      const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
      switch (notify->hdr.code) {
        case CDN_INITDONE:
          DoShow();
          return 0;
        case CDN_FILEOK:
          if (!DoCanClose()) {
            // To keep the dialog open, the hook must both store a nonzero message result and
            // return nonzero.
            SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, 1);
            return 1;
          }
          return 0;
        case CDN_SELCHANGE:
          DoSelectionChange();
          return 0;
        case CDN_FOLDERCHANGE:
          DoFolderChange();
          return 0;
        case CDN_TYPECHANGE:
          // Taken over before the event, so that the handler reads the newly chosen filter from
          // FilterIndex.
          if (notify->lpOFN) filterIndex_ = static_cast<int>(notify->lpOFN->nFilterIndex);
          DoTypeChange();
          return 0;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

// Without a handler, or if the handler leaves the flag alone, the dialog may close.
bool TOpenDialog::DoCanClose() {
  bool canClose = true;
  if (OnCanClose) OnCanClose(this, canClose);
  return canClose;
}

void TOpenDialog::DoSelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

void TOpenDialog::DoFolderChange() {
  if (OnFolderChange) OnFolderChange(this);
}

void TOpenDialog::DoTypeChange() {
  if (OnTypeChange) OnTypeChange(this);
}

void TOpenDialog::Publish(TPublisher<TOpenDialog>& p) {
  p.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  p.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  p.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  p.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  p.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  p.Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
  p.Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
  p.Property("OnCanClose", &TOpenDialog::OnCanClose);
  p.Property("OnSelectionChange", &TOpenDialog::OnSelectionChange);
  p.Property("OnFolderChange", &TOpenDialog::OnFolderChange);
  p.Property("OnTypeChange", &TOpenDialog::OnTypeChange);
}

void TSaveDialog::Publish(TPublisher<TSaveDialog>&) {}
