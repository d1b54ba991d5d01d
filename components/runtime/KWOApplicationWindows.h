// The application object over Windows (made by the runtime's start steps).
#pragma once

#include "classlib/visual/Forms.h"
#include "components/runtime/KWOApplication.h"

#include <memory>

// Installs the hidden-window base timer of the pools and the TTimer of local TKWOTimers.
void KWOInstallApplicationTimers();

class TKWOWinApplication : public TKWOApplication {
public:
  explicit TKWOWinApplication(TComponent* owner);
  ~TKWOWinApplication() override;

  void FindPreviousInstance() override;
  void DoThemeChange() override;
  UnicodeString GetUnicodeTitle() override;
  void SetUnicodeTitle(const UnicodeString& title) override;
  int GetCheckCustomWidth() override;
  int GetCheckCustomHeight() override;
  void SetCheckBitmap(TBitmap* bitmap) override;
  TBitmap* GetBrushBitmap(TColor color) override;
  TBitmap* GetBitmap() override;
  bool QuitWindows(TKWOExitCode code) override;

  // The system call that ends the session (tests put a recorder in its place; the previous one
  // is returned).
  using TShutdownCall = bool (*)(unsigned flags);
  static TShutdownCall SetShutdownCall(TShutdownCall call) {
    const TShutdownCall previous = exitWindows_;
    exitWindows_ = call;
    return previous;
  }

protected:
  AnsiString ApplicationTitle() override;
  AnsiString ProgramFileName() override;
  std::int64_t PerformanceCounter() override;
  std::int64_t PerformanceFrequency() override;
  void ProcessMessages() override;
  void ShowException(Exception* e) override;
  void ReadCheckSize(int& width, int& height) override;
  void SendThemeChangedToApplication() override;

private:
  static bool (*exitWindows_)(unsigned flags);
  void* instanceMapping_ = nullptr;  // the previous-instance mapping
  // Made when first asked for.
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TBitmap> brushBitmap_;
  TColor brushColor_ = clNone;
  std::unique_ptr<TBitmap> checkBitmap_;
};
