// The library's open and save dialogs with wide texts.
#include "components/controls/KWOFileDialogs.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOUnicodeControls.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace {

// The dialog whose wide record is being shown (dialogs may nest: each Execute keeps the previous).
thread_local TKWOOpenDialog* running = nullptr;

const wchar_t* textOrNull(const UnicodeString& s) {
  return s.IsEmpty() ? nullptr : reinterpret_cast<const wchar_t*>(s.c_str());
}

}  // namespace

void TKWOOpenDialog::Publish(TPublisher<TKWOOpenDialog>& p) {
  p.Property("DefaultExt", &TKWOOpenDialog::DefaultExt, &TKWOOpenDialog::SetDefaultExt);
  p.Property("FileName", &TKWOOpenDialog::FileName, &TKWOOpenDialog::SetFileName);
  p.Property("Filter", &TKWOOpenDialog::Filter, &TKWOOpenDialog::SetFilter);
  p.Property("InitialDir", &TKWOOpenDialog::InitialDir, &TKWOOpenDialog::SetInitialDir);
  p.Property("Title", &TKWOOpenDialog::Title, &TKWOOpenDialog::SetTitle);
}

TKWOOpenDialog::TKWOOpenDialog(TComponent* owner)
    : TOpenDialog(owner), files_(std::make_unique<TKWOWideStringList>()) {}

TKWOOpenDialog::~TKWOOpenDialog() = default;

void TKWOOpenDialog::DefineProperties(TFiler* filer) {
  TOpenDialog::DefineProperties(filer);
  KWODefineUnicodeProperties(filer, this);
}

UnicodeString TKWOOpenDialog::FileName() const {
  if (Handle() && !Options().Contains(ofOldStyleDialog)) {
    // The wide path: the dialog's ANSI answer would lose what code page 1251 cannot hold.
    std::vector<wchar_t> path(32768, L'\0');
    const LRESULT n =
        SendMessageW(GetParent(Handle()), CDM_GETFILEPATH, path.size(), reinterpret_cast<LPARAM>(path.data()));
    if (n > 0 && n <= static_cast<LRESULT>(path.size()))
      return UnicodeString(reinterpret_cast<const char16_t*>(path.data()));
    return fileName_;
  }
  // Answered through the class library's modal hook: the choice it holds.
  if (executing_ && !shownWide_) return UnicodeString(TOpenDialog::FileName());
  return fileName_;
}

bool TKWOOpenDialog::Execute(HWND parent) {
  return DoExecuteUnicode([](tagOFNW* ofn) -> int { return GetOpenFileNameW(ofn); }, parent);
}

void TKWOSaveDialog::Publish(TPublisher<TKWOSaveDialog>&) {}

bool TKWOSaveDialog::Execute(HWND parent) {
  return DoExecuteUnicode([](tagOFNW* ofn) -> int { return GetSaveFileNameW(ofn); }, parent);
}

bool TKWOOpenDialog::DoExecuteUnicode(int (*dialogFunction)(tagOFNW*), HWND parent) {
  // The class library's texts, for its modal hook (which tests answer).
  TOpenDialog::SetFileName(AnsiString(fileName_));
  TOpenDialog::SetFilter(AnsiString(filter_));
  TOpenDialog::SetTitle(AnsiString(title_));
  TOpenDialog::SetInitialDir(AnsiString(initialDir_));
  TOpenDialog::SetDefaultExt(AnsiString(defaultExt_));
  TKWOOpenDialog* const previous = running;
  running = this;
  dialogFunction_ = dialogFunction;
  executing_ = true;
  shownWide_ = false;
  const TScopeExit done([&] {
    running = previous;
    executing_ = false;
    dialogFunction_ = nullptr;
  });
  if (!DoExecute(&TKWOOpenDialog::runWide, parent)) return false;
  if (!shownWide_) {
    fileName_ = UnicodeString(TOpenDialog::FileName());
    files_->Clear();
    files_->Add(fileName_);
  }
  return true;
}

// The class library's record with the wide texts: the file buffer holds FileName cut so that its
// terminator stays inside the announced size.
int TKWOOpenDialog::runWide(tagOFNW* record) {
  TKWOOpenDialog* self = running;
  OPENFILENAMEW& ofn = *record;
  wchar_t* const libraryBuffer = ofn.lpstrFile;
  const DWORD size = ofn.nMaxFile;
  self->buffer_.assign(static_cast<std::size_t>(size) + 2, u'\0');
  const std::u16string& name = self->fileName_.Units();
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), size - 1), self->buffer_.begin());
  ofn.lpstrFile = reinterpret_cast<wchar_t*>(self->buffer_.data());
  self->filterList_ = WideFilterList(self->filter_);
  ofn.lpstrFilter = self->filterList_.empty() ? nullptr : reinterpret_cast<const wchar_t*>(self->filterList_.c_str());
  ofn.lpstrTitle = textOrNull(self->title_);
  ofn.lpstrInitialDir = textOrNull(self->initialDir_);
  ofn.lpstrDefExt = textOrNull(self->defaultExt_);
  self->shownWide_ = true;
  self->PrepareRecord(*record);
  const int result = self->dialogFunction_(record);
  if (result) {
    self->takeNames(self->buffer_.data(), static_cast<int>(size));
    self->fileName_ = self->files_->Count() ? self->files_->Get(0) : UnicodeString();
  }
  // The class library goes on with its own buffer (the options and the filter index it takes back).
  ofn.lpstrFile = libraryBuffer;
  return result;
}

void TKWOOpenDialog::takeNames(const char16_t* buffer, int size) {
  const bool blanks = Options().Contains(ofOldStyleDialog) || !NewStyleControls;
  files_->Clear();
  for (const std::u16string& name : SplitWideFileNames(buffer, size, Options().Contains(ofAllowMultiSelect), blanks))
    files_->Add(UnicodeString(name));
}

std::intptr_t TKWOOpenDialog::HookMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_FILEOK) {
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    // OnCanClose sees the chosen names in Files; they are given back afterwards, so that a dialog
    // cancelled later changes nothing.
    std::vector<UnicodeString> kept;
    for (int i = 0; i < files_->Count(); ++i) kept.push_back(files_->Get(i));
    if (notify->lpOFN && notify->lpOFN->lpstrFile)
      takeNames(reinterpret_cast<const char16_t*>(notify->lpOFN->lpstrFile), static_cast<int>(notify->lpOFN->nMaxFile));
    bool allowed = false;
    {
      const TScopeExit restore([&] {
        files_->Clear();
        for (const UnicodeString& s : kept) files_->Add(s);
      });
      allowed = DoCanClose();
    }
    if (allowed) return 0;
    SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, 1);
    return 1;
  }
  return TOpenDialog::HookMessage(msg, wParam, lParam);
}
