// TThemeServices, the one process-wide object over the visual-styles binding: whether themes
// are on, one open theme handle per element kind, themed drawing of elements, edges, icons,
// texts and parent backgrounds, and the re-reading of all of it when the desktop's theme
// changes (seen through a hook on the application's window). ThemeServices() reaches it.
#pragma once

#include "classlib/visual/Controls.h"
#include "components/graphics/ThemedElements.h"
#include "components/graphics/UxthemeWindows.h"

#include <array>

class TThemeServices : public TObject {
public:
  // Hooks the window's procedure when window is non-zero (to see its WM_THEMECHANGED and
  // WM_DESTROY), takes a reference of the binding and reads the theme state (UpdateThemes).
  explicit TThemeServices(HWND window);
  // Puts the window's procedure back while hooked, closes the theme handles (unless the window
  // is gone) and releases the binding's reference.
  ~TThemeServices() override;
  TThemeServices(const TThemeServices&) = delete;
  TThemeServices& operator=(const TThemeServices&) = delete;

  // The binding loaded at construction; the last answer of Uxtheme::UseThemes; the application's
  // themed common controls on (version 6.0 or later and allowed by the application's properties).
  bool ThemesAvailable() const { return themesAvailable_; }
  bool UseThemes() const { return useThemes_; }
  bool ControlsEnabled() const { return controlsEnabled_; }
  // All three.
  bool GetThemesEnabled() const { return themesAvailable_ && useThemes_ && controlsEnabled_; }
  HWND Window() const { return window_; }
  bool Hooked() const { return hookSlot_ >= 0; }

  // The element kind's theme handle, opened on first use while themes are used; 0 when themes
  // are off or the platform refused (then the next call tries again).
  Uxtheme::HTHEME GetTheme(TThemedElement element);
  // (element, part, state) of an element value (one overload per element enumeration).
  template <ThemedElementValue E>
  TThemedElementDetails GetElementDetails(E value) const {
    return ThemedElementDetails(value);
  }

  // A colour with the high bit clear, or without details, unchanged; a system colour through the
  // theme of the details' element (GetThemeSysColor).
  TColor ColorToRGB(TColor color, const TThemedElementDetails* details = nullptr);
  // The content area inside boundingRect; boundingRect itself when the platform gives none.
  TRect ContentRect(HDC dc, const TThemedElementDetails& details, const TRect& boundingRect);
  // The drawing calls pass the platform's result on (E_NOTIMPL when the library lacks the call).
  HRESULT DrawEdge(HDC dc, const TThemedElementDetails& details, const TRect& r, unsigned edge, unsigned flags,
                   TRect* contentRect = nullptr);
  HRESULT DrawElement(HDC dc, const TThemedElementDetails& details, const TRect& r, const TRect* clipRect = nullptr);
  HRESULT DrawIcon(HDC dc, const TThemedElementDetails& details, const TRect& r, HIMAGELIST imageList, int index);
  HRESULT DrawText(HDC dc, const TThemedElementDetails& details, const UnicodeString& text, const TRect& r,
                   unsigned flags, unsigned flags2);
  // Draws the parent's background behind window: always, or with onlyIfTransparent and details
  // only when that part has transparent pixels (then S_FALSE when nothing was drawn).
  HRESULT DrawParentBackground(HWND window, HDC dc, const TThemedElementDetails* details, bool onlyIfTransparent,
                               const TRect* bounds = nullptr);
  bool HasTransparentParts(const TThemedElementDetails& details);
  // The themed client edge of a windowed control with WS_EX_CLIENTEDGE (nothing without it): the
  // edit box's normal background over the window's 2-pixel border, with the corner between two
  // scroll bars filled with the button face when eraseLRCorner.
  void PaintBorder(TWinControl* control, bool eraseLRCorner);

  // Re-reads the state: the cached handles are closed when themes were used, then UseThemes and
  // the common controls' state are read again.
  void UpdateThemes();
  // Closes every open theme handle; nothing while the stored window is no longer a window.
  void UnloadThemeData();
  // UpdateThemes then DoOnThemeChange, for callers that learn of a change otherwise.
  void ApplyThemeChange();
  // The hooked window's messages: WM_DESTROY unhooks, WM_THEMECHANGED re-reads the state and
  // tells OnThemeChange; every message then goes on to the window's previous procedure.
  void WindowProc(TMessage& message);
  // Calls OnThemeChange with this object as sender, when it is set.
  virtual void DoOnThemeChange();

  TNotifyEvent OnThemeChange;

private:
  void hook();
  void unhook();

  bool themesAvailable_ = false;
  bool useThemes_ = false;
  bool controlsEnabled_ = false;
  HWND window_ = nullptr;
  WNDPROC previousWndProc_ = nullptr;
  int hookSlot_ = -1;  // the window procedure that leads to this object; -1 when not hooked
  std::array<Uxtheme::HTHEME, kThemedElementCount> themes_{};
};

// The one TThemeServices, made on first call with the application's window.
TThemeServices* ThemeServices();
// The unit's end step: frees the object when it was made.
void FreeThemeServices();
