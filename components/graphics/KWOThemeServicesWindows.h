// The theme-mode services of the component library: TKWOThemeServices (KWOThemeServices())
// turns a control's theme mode into a drawing decision and carries it out, through the
// platform's visual styles (TThemeServices), through a pluggable TKWOThemeRenderer, or not at
// all, in which case the caller paints classically. Beside it the renderer's abstract base,
// TKWOThemesControllerBase (the component a renderer-supplying component derives from) and
// KWOSetThemeMode, which sets the mode of every component a form or control owns.
//
// No renderer comes with the library, so ttmNative behaves as ttmPlatform or ttmNone.
#pragma once

#include "classlib/core/TypInfo.h"
#include "classlib/visual/Forms.h"
#include "components/graphics/ThemeServicesWindows.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOObject.h"

#include <memory>

KESTRUM_ENUM(TKWOFormThemeProviderOption, ftpShowSysButton, ftpThemedNCArea)
using TKWOFormThemeProviderOptions = TSet<TKWOFormThemeProviderOption>;

// ---------------------------------------------------------------------------------------------
// TKWOThemeRenderer
// ---------------------------------------------------------------------------------------------

// X(Type) for each element enumeration a renderer draws, in the order of its slots.
#define KESTRUM_RENDERER_ELEMENTS(X)                                                                             \
  X(TThemedButton) X(TThemedComboBox) X(TThemedEdit) X(TThemedExplorerBar) X(TThemedProgress) X(TThemedScrollBar) \
  X(TThemedSpin) X(TThemedStatus) X(TThemedTab) X(TThemedToolBar) X(TThemedToolTip) X(TThemedTrackBar)          \
  X(TThemedWindow) X(TThemedListview) X(TThemedHeader) X(TThemedTreeview)

// A renderer of themed parts. Every operation is virtual, in the order of the renderer's slots
// (0-62). Those marked abstract raise EAbstractError until a derived renderer overrides them. A
// derived class that overrides some DrawElement overloads brings in the rest with
// `using TKWOThemeRenderer::DrawElement;`.
class TKWOThemeRenderer : public TObject {
public:
  // 0-3, abstract.
  virtual bool GetEnabled();
  virtual void SetEnabled(bool value);
  virtual AnsiString GetActiveThemeName();
  virtual AnsiString GetActiveColorSchemeName();
  // 4-7: the empty set, false, and setters that keep nothing.
  virtual TKWOFormThemeProviderOptions GetFormThemeProviderOptions() { return {}; }
  virtual bool GetFormThemeProvidersEnabled() { return false; }
  virtual void SetFormThemeProviderOptions(TKWOFormThemeProviderOptions) {}
  virtual void SetFormThemeProvidersEnabled(bool) {}
  // 8-10, answers of the renderer's class: its controller class and its one-time set-up raise
  // "TKWOThemesRenderer.<name> method is not implemented!"; its name is empty.
  virtual TClass Controller() const;
  virtual void Init() const;
  virtual AnsiString GetThemeRendererName() const { return AnsiString(); }
  // 11-14, abstract.
  virtual bool ActivateColorScheme(const AnsiString& name, bool apply);
  virtual bool ActivateTheme(const AnsiString& themeName, const AnsiString& schemeName);
  virtual void ActivateDefaultTheme(const AnsiString& name, bool apply);
  virtual void DeactivateTheme();
  // 15 is the constructor: protected, as only a derived renderer is ever made.
  // 16-23, abstract: what TKWOThemeServices asks in ttmNative.
  virtual TRect ContentRect(HDC dc, const TThemedElementDetails& details, const TRect& boundingRect);
  virtual bool GetThemeBackgroundExtent(HDC dc, TThemedElement element, int part, int state, const TRect& contentRect,
                                        TRect& extent);
  virtual TColor GetThemeColor(TThemedElement element, int part, int state, int propId);
  virtual bool GetThemeFont(HDC dc, TThemedElement element, int part, int state, int propId, LOGFONTW& font);
  virtual bool GetThemePartSize(HDC dc, TThemedElement element, int part, int state, TSize& size);
  virtual TColor GetThemeSysColor(TThemedElement element, int colorId);
  virtual int GetThemeSysSize(TThemedElement element, int sizeId);
  virtual bool GetThemeTextExtent(HDC dc, TThemedElement element, int part, int state, const wchar_t* text,
                                  int charCount, unsigned flags, const TRect* boundingRect, TRect& extent);
  // 24: 1 while enabled, else 0. 25-26: keep nothing.
  virtual int GetCurrentThemeHandle() { return GetEnabled() ? 1 : 0; }
  virtual void RegisterFormThemeProvider(TObject*) {}
  virtual void UnregisterFormThemeProvider(TObject*) {}
  // 27-58, abstract: per element enumeration one without and one with a clip rectangle.
#define KESTRUM_RENDERER_DRAW(Type)                            \
  virtual void DrawElement(HDC dc, Type value, const TRect& r); \
  virtual void DrawElement(HDC dc, Type value, const TRect& r, const TRect* clipRect);
  KESTRUM_RENDERER_ELEMENTS(KESTRUM_RENDERER_DRAW)
#undef KESTRUM_RENDERER_DRAW
  // 59-62, abstract.
  virtual void DrawElement(HDC dc, const TThemedElementDetails& details, const TRect& r, const TRect* clipRect);
  virtual void DrawThemeParentBackground(HWND window, HDC dc, const TRect* r);
  virtual bool DrawThemeEdge(HDC dc, TThemedElement element, int part, int state, const TRect& r, unsigned edge,
                             unsigned flags, TRect* contentRect);
  virtual void DrawThemeText(HDC dc, TThemedElement element, int part, int state, const wchar_t* text, int charCount,
                             unsigned flags, unsigned flags2, const TRect& r);

protected:
  TKWOThemeRenderer() = default;
};

// The element enumerations a renderer draws (its slots 27-58).
template <class E>
concept RendererDrawnValue = requires(TKWOThemeRenderer* renderer, HDC dc, E value, const TRect& r) {
  renderer->DrawElement(dc, value, r, static_cast<const TRect*>(nullptr));
};

// ---------------------------------------------------------------------------------------------
// TKWOThemeServices
// ---------------------------------------------------------------------------------------------

class TKWOThemeServices : public TObject {
public:
  // Reads UseThemes, binds "GetThemeFont" from a second handle of "uxtheme.dll" (taken once, with
  // the file-error box suppressed) and makes the hidden window that sees WM_THEMECHANGED.
  TKWOThemeServices();
  // Frees the window and the renderer list; the renderers themselves are their owners'.
  ~TKWOThemeServices() override;
  TKWOThemeServices(const TKWOThemeServices&) = delete;
  TKWOThemeServices& operator=(const TKWOThemeServices&) = delete;

  // ---- modes ----
  // The mode in effect: ttmNative while a current renderer is enabled; ttmNone for ttmNone;
  // otherwise ttmPlatform while the application uses visual styles (GetUseXPThemes), else ttmNone.
  TKWOThemeMode UseTheme(TKWOThemeMode mode) const {
    if (mode == ttmNative && currentRenderer_ && currentRenderer_->GetEnabled()) return ttmNative;
    if (mode == ttmNone) return ttmNone;
    return KWOApplication && KWOApplication->GetUseXPThemes() ? ttmPlatform : ttmNone;
  }
  // ttmNone: true; ttmPlatform: visual styles were in use when this object was made; ttmNative: a
  // current renderer is enabled.
  bool ThemesEnabled(TKWOThemeMode mode) const;

  // ---- measuring and drawing, each by the mode in effect ----
  // In ttmNone: clNone, false, 0, the bounding rectangle, or nothing drawn; a failing platform
  // call gives the same.
  TColor GetThemeColor(TKWOThemeMode mode, TThemedElement element, int part, int state, int propId);
  TColor GetThemeSysColor(TKWOThemeMode mode, TThemedElement element, int colorId);
  bool GetThemeFont(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state, int propId,
                    LOGFONTW& font);
  bool GetThemeTextExtent(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state,
                          const wchar_t* text, int charCount, unsigned flags, const TRect* boundingRect,
                          TRect& extent);
  bool GetThemeTextExtent(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details, const wchar_t* text,
                          int charCount, unsigned flags, const TRect* boundingRect, TRect& extent);
  bool GetThemeBackgroundExtent(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state,
                                const TRect& contentRect, TRect& extent);
  bool GetThemeBackgroundExtent(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details,
                                const TRect& contentRect, TRect& extent);
  // The part's true size.
  bool GetThemePartSize(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state, TSize& size);
  bool GetThemePartSize(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details, TSize& size);
  int GetThemeSysSize(TKWOThemeMode mode, TThemedElement element, int sizeId);
  TRect ContentRect(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details, const TRect& boundingRect);
  // An element value of one of the 16 enumerations a renderer draws.
  template <RendererDrawnValue E>
  void DrawElement(TKWOThemeMode mode, HDC dc, E value, const TRect& r, const TRect* clipRect = nullptr) {
    switch (UseTheme(mode)) {
      case ttmPlatform: ThemeServices()->DrawElement(dc, ThemedElementDetails(value), r, clipRect); break;
      case ttmNative: currentRenderer_->DrawElement(dc, value, r, clipRect); break;
      default: break;
    }
  }
  void DrawElement(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details, const TRect& r,
                   const TRect* clipRect = nullptr);
  // Whether something was drawn (the platform answered S_OK, or the renderer was asked).
  bool DrawThemeParentBackground(TKWOThemeMode mode, HWND window, HDC dc, const TRect* r);
  bool DrawThemeEdge(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state, const TRect& r,
                     unsigned edge, unsigned flags, TRect* contentRect);
  bool DrawThemeEdge(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details, const TRect& r, unsigned edge,
                     unsigned flags, TRect* contentRect);
  // The text of a disabled tool-bar button, (teToolBar, 1, 4), is drawn with the button class
  // while SubstToolBarToButton.
  void DrawThemeText(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details, const wchar_t* text,
                     int charCount, unsigned flags, unsigned flags2, const TRect& r);

  // ---- renderers ----
  // Adds the renderer under its name; the first one added becomes the current one.
  void RegisterThemeRenderer(TKWOThemeRenderer* renderer);
  // Makes the renderer of that name or index current, activates its default theme and tells
  // every form; an unknown name, an index out of range or an empty entry changes nothing.
  void SelectThemeRenderer(const AnsiString& name);
  void SelectThemeRenderer(int index);
  TKWOThemeRenderer* CurrentRenderer() const { return currentRenderer_; }
  TStringList* Renderers() const { return renderers_.get(); }
  // Through the current renderer; false (or nothing) without one.
  bool ActivateColorScheme(const AnsiString& name);
  bool ActivateTheme(const AnsiString& themeName, const AnsiString& schemeName);
  void DeactivateTheme();

  bool SubstToolBarToButton() const { return substToolBarToButton_; }
  // On a change, stores it and tells every form.
  void SetSubstToolBarToButton(bool value);
  // Tells every form and control of the library that the theme changed (the application's
  // DoThemeChange).
  void ApplyThemeChange();
  void DoOnThemeChange();

  // ---- element values for renderers ----
  int GetDetailOrd(const TThemedElementDetails& details) const { return ThemedDetailOrdinal(details); }
  // The details of the element's value with that ordinal; (teButton, 0, 0) for an element
  // outside the 24 kinds.
  TThemedElementDetails GetDetails(TThemedElement element, int ordinal) const;

  bool PlatformThemesAtStart() const { return platformThemesAtStart_; }
  bool InThemeChange() const { return inThemeChange_; }
  HWND Handle() const { return window_; }

private:
  void WndProc(TMessage& message);

  HWND window_ = nullptr;
  bool inThemeChange_ = false;
  bool platformThemesAtStart_ = false;
  TKWOThemeRenderer* currentRenderer_ = nullptr;
  std::unique_ptr<TStringList> renderers_;
  bool substToolBarToButton_ = true;
  // "GetThemeFont" of the second library handle (which stays for the process until the unit ends).
  Uxtheme::TGetThemeFont getThemeFont_ = nullptr;
};

// The one TKWOThemeServices, made on first call.
TKWOThemeServices* KWOThemeServices();
// The unit's end step: frees the object when it was made and releases the second library handle.
void FreeKWOThemeServices();

// ---------------------------------------------------------------------------------------------
// TKWOThemesControllerBase
// ---------------------------------------------------------------------------------------------

// The base of a component that supplies a renderer. Its own RegisterController,
// UnregisterController and GetThemeRenderer raise until a derived controller overrides them.
class TKWOThemesControllerBase : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOThemesControllerBase, TKWOCustomComponent)

public:
  explicit TKWOThemesControllerBase(TComponent* owner);

  bool Enabled() const { return enabled_; }
  // Stores it and passes it to the renderer; an enabled controller outside design makes its
  // renderer the current one.
  void SetEnabled(bool value);

  virtual void RegisterController();
  virtual void UnregisterController();
  virtual TKWOThemeRenderer* GetThemeRenderer();
  virtual TKWOFormThemeProviderOptions GetFormThemeProviderOptions() { return formThemeProviderOptions_; }
  virtual bool GetFormThemeProvidersEnabled() { return formThemeProvidersEnabled_; }
  virtual void SetFormThemeProviderOptions(TKWOFormThemeProviderOptions value) { formThemeProviderOptions_ = value; }
  virtual void SetFormThemeProvidersEnabled(bool value) { formThemeProvidersEnabled_ = value; }

protected:
  // Its own removal unregisters it; any insertion registers it.
  void Notification(TComponent* component, TOperation operation) override;

private:
  bool enabled_ = true;
  bool formThemeProvidersEnabled_ = false;
  TKWOFormThemeProviderOptions formThemeProviderOptions_;
};

// Codes of the visual-styles data that controls painting themselves ask for: the tab class's pane
// part, and a style's fill and text colour properties.
inline constexpr int kKWOTabPanePart = 9;
inline constexpr int kKWOFillColorProp = 3802;
inline constexpr int kKWOTextColorProp = 3803;

// ---------------------------------------------------------------------------------------------
// KWOSetThemeMode
// ---------------------------------------------------------------------------------------------

// Sets the published ThemeMode of every component the form or windowed control owns (owned
// components, not child controls); a null form or control does nothing.
void KWOSetThemeMode(TCustomForm* form, TKWOThemeMode mode);
void KWOSetThemeMode(TWinControl* control, TKWOThemeMode mode);
