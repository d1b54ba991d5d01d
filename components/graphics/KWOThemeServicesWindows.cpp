// TKWOThemeServices, the renderer base, the controller base and KWOSetThemeMode.
#include "components/graphics/KWOThemeServicesWindows.h"

#include "classlib/core/ScopeExit.h"
#include "components/runtime/KWOUtilsWindows.h"

namespace {

RECT toRect(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
TRect fromRect(const RECT& r) { return TRect(r.left, r.top, r.right, r.bottom); }

// Shared body for renderer methods that a concrete renderer has to override. Because it never
// returns, the bool, TColor and TRect methods below need no return statement.
[[noreturn]] void abstractError() { throw EAbstractError("Abstract Error"); }

// The second handle of "uxtheme.dll", for GetThemeFont (the binding's own is not used for it).
HMODULE fontLibrary = nullptr;

// Created by the first call of KWOThemeServices and reset to null by FreeKWOThemeServices, so a
// call after that builds a new object with no renderer registered.
TKWOThemeServices* kwoThemeServices = nullptr;

// The theme of an element for the platform's calls.
Uxtheme::HTHEME themeOf(TThemedElement element) { return ThemeServices()->GetTheme(element); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWOThemeRenderer
// ---------------------------------------------------------------------------------------------

bool TKWOThemeRenderer::GetEnabled() { abstractError(); }
void TKWOThemeRenderer::SetEnabled(bool) { abstractError(); }
AnsiString TKWOThemeRenderer::GetActiveThemeName() { abstractError(); }
AnsiString TKWOThemeRenderer::GetActiveColorSchemeName() { abstractError(); }
// Controller and Init raise a plain Exception with their own text, so a handler that catches only
// EAbstractError does not see them.
TClass TKWOThemeRenderer::Controller() const {
  throw Exception("TKWOThemesRenderer.Controller method is not implemented!");
}
void TKWOThemeRenderer::Init() const { throw Exception("TKWOThemesRenderer.Init method is not implemented!"); }
bool TKWOThemeRenderer::ActivateColorScheme(const AnsiString&, bool) { abstractError(); }
bool TKWOThemeRenderer::ActivateTheme(const AnsiString&, const AnsiString&) { abstractError(); }
// SelectThemeRenderer calls this with an empty name and true. A renderer without an override
// therefore raises as soon as it is selected, which for the first one registered happens inside
// RegisterThemeRenderer.
void TKWOThemeRenderer::ActivateDefaultTheme(const AnsiString&, bool) { abstractError(); }
void TKWOThemeRenderer::DeactivateTheme() { abstractError(); }
TRect TKWOThemeRenderer::ContentRect(HDC, const TThemedElementDetails&, const TRect&) { abstractError(); }
bool TKWOThemeRenderer::GetThemeBackgroundExtent(HDC, TThemedElement, int, int, const TRect&, TRect&) {
  abstractError();
}
TColor TKWOThemeRenderer::GetThemeColor(TThemedElement, int, int, int) { abstractError(); }
bool TKWOThemeRenderer::GetThemeFont(HDC, TThemedElement, int, int, int, LOGFONTW&) { abstractError(); }
bool TKWOThemeRenderer::GetThemePartSize(HDC, TThemedElement, int, int, TSize&) { abstractError(); }
TColor TKWOThemeRenderer::GetThemeSysColor(TThemedElement, int) { abstractError(); }
int TKWOThemeRenderer::GetThemeSysSize(TThemedElement, int) { abstractError(); }
bool TKWOThemeRenderer::GetThemeTextExtent(HDC, TThemedElement, int, int, const wchar_t*, int, unsigned, const TRect*,
                                           TRect&) {
  abstractError();
}
// Defines two raising overloads for one details type, without and with a clip rectangle. The list
// macro expands it once per element type, so a type added to that list gets its bodies here
// without further edits.
#define KESTRUM_RENDERER_DRAW(Type)                                                             \
  void TKWOThemeRenderer::DrawElement(HDC, Type, const TRect&) { abstractError(); }             \
  void TKWOThemeRenderer::DrawElement(HDC, Type, const TRect&, const TRect*) { abstractError(); }
KESTRUM_RENDERER_ELEMENTS(KESTRUM_RENDERER_DRAW)
#undef KESTRUM_RENDERER_DRAW
void TKWOThemeRenderer::DrawElement(HDC, const TThemedElementDetails&, const TRect&, const TRect*) { abstractError(); }
void TKWOThemeRenderer::DrawThemeParentBackground(HWND, HDC, const TRect*) { abstractError(); }
bool TKWOThemeRenderer::DrawThemeEdge(HDC, TThemedElement, int, int, const TRect&, unsigned, unsigned, TRect*) {
  abstractError();
}
void TKWOThemeRenderer::DrawThemeText(HDC, TThemedElement, int, int, const wchar_t*, int, unsigned, unsigned,
                                      const TRect&) {
  abstractError();
}

// ---------------------------------------------------------------------------------------------
// TKWOThemeServices: life and modes
// ---------------------------------------------------------------------------------------------

TKWOThemeServices::TKWOThemeServices() : renderers_(std::make_unique<TStringList>()) {
  // Sampled once. ThemesEnabled(ttmPlatform) keeps giving this answer for the life of the object,
  // even if the user switches the system's themes later.
  platformThemesAtStart_ = Uxtheme::UseThemes();
  // The handle belongs to the file, not to the object, so it is loaded only while null: at first
  // use, or again after FreeKWOThemeServices.
  if (!fontLibrary) {
    // A missing library must not show the system's "cannot find" box.
    const UINT previousMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    fontLibrary = Uxtheme::OpenLibrary(L"uxtheme.dll");
    // The error mode applies to the whole process, so the caller's setting has to come back right
    // after the load.
    SetErrorMode(previousMode);
  }
  // The pointer may be null where the entry does not exist; GetThemeFont tests it and then reports
  // false.
  getThemeFont_ = Uxtheme::FindEntryAs<Uxtheme::TGetThemeFont>(fontLibrary, "GetThemeFont");
  // This window exists to receive WM_THEMECHANGED in WndProc; it is destroyed in the destructor,
  // before the renderer list is emptied.
  window_ = KWOAllocateHWND(TKWOWndMethod(this, &TKWOThemeServices::WndProc));
}

// Only the entry pointer is dropped here. The library itself stays loaded until
// FreeKWOThemeServices closes it, after this destructor has run.
TKWOThemeServices::~TKWOThemeServices() {
  getThemeFont_ = nullptr;
  KWODeallocateHWND(window_);
  renderers_->Clear();
}

// Tells whether a mode can be used, not whether it draws anything: ttmNone is always available,
// although drawing in that mode does nothing.
bool TKWOThemeServices::ThemesEnabled(TKWOThemeMode mode) const {
  switch (mode) {
    case ttmNone: return true;
    case ttmPlatform: return platformThemesAtStart_;
    // Needs both a selected renderer and its own consent, so disabling a renderer turns native
    // themes off without deselecting it.
    case ttmNative: return currentRenderer_ && currentRenderer_->GetEnabled();
  }
  return false;
}

void TKWOThemeServices::WndProc(TMessage& message) {
  if (message.Msg != WM_THEMECHANGED) {
    message.Result = DefWindowProcW(window_, message.Msg, message.WParam, message.LParam);
    return;
  }
  // With themes switched off in the application, the message is swallowed: no refresh, no
  // notification and no default handling.
  if (!KWOApplication || !KWOApplication->GetUseXPThemes()) return;
  inThemeChange_ = true;
  // Clears the flag on every way out, so an exception from a theme change handler cannot leave the
  // object looking as if a change were still in progress.
  const TScopeExit done([&] { inThemeChange_ = false; });
  // The platform services are refreshed before the application is told, so that listeners which
  // measure or repaint in response do not work with theme handles from before the change.
  ThemeServices()->ApplyThemeChange();
  KWOApplication->DoThemeChange();
}

// ---------------------------------------------------------------------------------------------
// Measuring and drawing
// ---------------------------------------------------------------------------------------------

TColor TKWOThemeServices::GetThemeColor(TKWOThemeMode mode, TThemedElement element, int part, int state,
                                        int propId) {
  // UseTheme turns the requested mode into the one to act on, and the measuring and drawing
  // methods below branch the same way. The ttmNative branches use currentRenderer_ without a null
  // test, so UseTheme must give ttmNative only while a renderer is selected.
  switch (UseTheme(mode)) {
    case ttmPlatform: {
      COLORREF color = 0;
      // A null entry pointer means the platform lacks the function. A negative HRESULT is a
      // failure, for instance when the theme defines no such colour; both end as clNone.
      if (!Uxtheme::GetThemeColor || Uxtheme::GetThemeColor(themeOf(element), part, state, propId, &color) < 0)
        return clNone;
      // The cast needs no conversion because both types keep red in the lowest byte: pure red is
      // 255 in either.
      return static_cast<TColor>(color);
    }
    case ttmNative: return currentRenderer_->GetThemeColor(element, part, state, propId);
    default: return clNone;
  }
}

TColor TKWOThemeServices::GetThemeSysColor(TKWOThemeMode mode, TThemedElement element, int colorId) {
  switch (UseTheme(mode)) {
    case ttmPlatform:
      // This platform call returns the colour itself and no error code, so clNone can only stand
      // for a missing entry here.
      return Uxtheme::GetThemeSysColor ? static_cast<TColor>(Uxtheme::GetThemeSysColor(themeOf(element), colorId))
                                       : clNone;
    case ttmNative: return currentRenderer_->GetThemeSysColor(element, colorId);
    default: return clNone;
  }
}

bool TKWOThemeServices::GetThemeFont(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state,
                                     int propId, LOGFONTW& font) {
  switch (UseTheme(mode)) {
    case ttmPlatform:
      // Calls the entry found through this file's own library handle. Anything but S_OK counts as
      // failure, and the caller must not use font then.
      return getThemeFont_ && getThemeFont_(themeOf(element), dc, part, state, propId, &font) == S_OK;
    case ttmNative: return currentRenderer_->GetThemeFont(dc, element, part, state, propId, font);
    default: return false;
  }
}

bool TKWOThemeServices::GetThemeTextExtent(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state,
                                           const wchar_t* text, int charCount, unsigned flags,
                                           const TRect* boundingRect, TRect& extent) {
  switch (UseTheme(mode)) {
    case ttmPlatform: {
      if (!Uxtheme::GetThemeTextExtent) return false;
      // The empty RECT is only a placeholder. Without a bounding rectangle the call below gets a
      // null pointer, which means no limit, whereas an empty rectangle would be a limit of zero
      // size.
      const RECT bounding = boundingRect ? toRect(*boundingRect) : RECT{};
      // The platform writes into a local copy, so the caller's extent changes only on success.
      // GetThemeBackgroundExtent and GetThemePartSize below keep the same rule.
      RECT result = toRect(extent);
      if (Uxtheme::GetThemeTextExtent(themeOf(element), dc, part, state, text, charCount, flags,
                                      boundingRect ? &bounding : nullptr, &result) != S_OK)
        return false;
      extent = fromRect(result);
      return true;
    }
    case ttmNative:
      return currentRenderer_->GetThemeTextExtent(dc, element, part, state, text, charCount, flags, boundingRect,
                                                  extent);
    default: return false;
  }
}

bool TKWOThemeServices::GetThemeTextExtent(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details,
                                           const wchar_t* text, int charCount, unsigned flags,
                                           const TRect* boundingRect, TRect& extent) {
  // The overloads taking details only unpack element, part and state; mode handling stays in one
  // place.
  return GetThemeTextExtent(mode, dc, details.Element, details.Part, details.State, text, charCount, flags,
                            boundingRect, extent);
}

bool TKWOThemeServices::GetThemeBackgroundExtent(TKWOThemeMode mode, HDC dc, TThemedElement element, int part,
                                                 int state, const TRect& contentRect, TRect& extent) {
  switch (UseTheme(mode)) {
    case ttmPlatform: {
      if (!Uxtheme::GetThemeBackgroundExtent) return false;
      const RECT content = toRect(contentRect);
      RECT result = toRect(extent);
      if (Uxtheme::GetThemeBackgroundExtent(themeOf(element), dc, part, state, &content, &result) != S_OK)
        return false;
      extent = fromRect(result);
      return true;
    }
    case ttmNative:
      return currentRenderer_->GetThemeBackgroundExtent(dc, element, part, state, contentRect, extent);
    default: return false;
  }
}

bool TKWOThemeServices::GetThemeBackgroundExtent(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details,
                                                 const TRect& contentRect, TRect& extent) {
  return GetThemeBackgroundExtent(mode, dc, details.Element, details.Part, details.State, contentRect, extent);
}

bool TKWOThemeServices::GetThemePartSize(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state,
                                         TSize& size) {
  switch (UseTheme(mode)) {
    case ttmPlatform: {
      if (!Uxtheme::GetThemePartSize) return false;
      SIZE result{size.cx, size.cy};
      // The null rectangle gives no target area, and TS_TRUE asks for the part's size without
      // stretching.
      if (Uxtheme::GetThemePartSize(themeOf(element), dc, part, state, nullptr, Uxtheme::TS_TRUE, &result) != S_OK)
        return false;
      size = TSize(result.cx, result.cy);
      return true;
    }
    case ttmNative: return currentRenderer_->GetThemePartSize(dc, element, part, state, size);
    default: return false;
  }
}

bool TKWOThemeServices::GetThemePartSize(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details,
                                         TSize& size) {
  return GetThemePartSize(mode, dc, details.Element, details.Part, details.State, size);
}

int TKWOThemeServices::GetThemeSysSize(TKWOThemeMode mode, TThemedElement element, int sizeId) {
  switch (UseTheme(mode)) {
    // The result is a plain size with no error code; 0 also stands for a missing entry or for no
    // theme.
    case ttmPlatform: return Uxtheme::GetThemeSysSize ? Uxtheme::GetThemeSysSize(themeOf(element), sizeId) : 0;
    case ttmNative: return currentRenderer_->GetThemeSysSize(element, sizeId);
    default: return 0;
  }
}

TRect TKWOThemeServices::ContentRect(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details,
                                     const TRect& boundingRect) {
  switch (UseTheme(mode)) {
    // Goes through the platform services object, not through the raw entry, so no entry test is
    // needed here; DrawElement does the same.
    case ttmPlatform: return ThemeServices()->ContentRect(dc, details, boundingRect);
    case ttmNative: return currentRenderer_->ContentRect(dc, details, boundingRect);
    // Without a theme there is no border to subtract, so the caller can lay out in the full
    // rectangle it passed.
    default: return boundingRect;
  }
}

void TKWOThemeServices::DrawElement(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details, const TRect& r,
                                    const TRect* clipRect) {
  switch (UseTheme(mode)) {
    case ttmPlatform: ThemeServices()->DrawElement(dc, details, r, clipRect); break;
    case ttmNative: currentRenderer_->DrawElement(dc, details, r, clipRect); break;
    default: break;
  }
}

bool TKWOThemeServices::DrawThemeParentBackground(TKWOThemeMode mode, HWND window, HDC dc, const TRect* r) {
  switch (UseTheme(mode)) {
    case ttmPlatform: {
      if (!Uxtheme::DrawThemeParentBackground) return false;
      RECT rect = r ? toRect(*r) : RECT{};
      // A null r stays null for the platform, which then paints the whole of the window's area; a
      // zero rectangle would not mean the same.
      return Uxtheme::DrawThemeParentBackground(window, dc, r ? &rect : nullptr) == S_OK;
    }
    // The renderer's method returns nothing, so the native branch reports success whenever it does
    // not raise.
    case ttmNative: currentRenderer_->DrawThemeParentBackground(window, dc, r); return true;
    default: return false;
  }
}

bool TKWOThemeServices::DrawThemeEdge(TKWOThemeMode mode, HDC dc, TThemedElement element, int part, int state,
                                      const TRect& r, unsigned edge, unsigned flags, TRect* contentRect) {
  switch (UseTheme(mode)) {
    case ttmPlatform: {
      if (!Uxtheme::DrawThemeEdge) return false;
      const RECT rect = toRect(r);
      // Starts as the outer rectangle. The platform gets its address only if the caller asked for
      // the content area, and the caller's rectangle is written only on S_OK.
      RECT content = rect;
      const HRESULT result = Uxtheme::DrawThemeEdge(themeOf(element), dc, part, state, &rect, edge, flags,
                                                    contentRect ? &content : nullptr);
      if (contentRect && result == S_OK) *contentRect = fromRect(content);
      return result == S_OK;
    }
    case ttmNative: return currentRenderer_->DrawThemeEdge(dc, element, part, state, r, edge, flags, contentRect);
    default: return false;
  }
}

bool TKWOThemeServices::DrawThemeEdge(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details,
                                      const TRect& r, unsigned edge, unsigned flags, TRect* contentRect) {
  return DrawThemeEdge(mode, dc, details.Element, details.Part, details.State, r, edge, flags, contentRect);
}

void TKWOThemeServices::DrawThemeText(TKWOThemeMode mode, HDC dc, const TThemedElementDetails& details,
                                      const wchar_t* text, int charCount, unsigned flags, unsigned flags2,
                                      const TRect& r) {
  TThemedElementDetails target = details;
  // Only the element changes; part and state are kept. With the switch on, {teToolBar, 1, 4} is
  // drawn as {teButton, 1, 4}, while {teToolBar, 1, 3} stays as it is. The replacement precedes
  // the switch, so it holds for platform and native text alike, but DrawElement does not make it.
  if (substToolBarToButton_ && target == TThemedElementDetails{teToolBar, 1, 4}) target.Element = teButton;
  switch (UseTheme(mode)) {
    case ttmPlatform:
      if (Uxtheme::DrawThemeText) {
        const RECT rect = toRect(r);
        // The result is ignored: text that the platform fails to draw is not reported to the
        // caller.
        Uxtheme::DrawThemeText(themeOf(target.Element), dc, target.Part, target.State, text, charCount, flags, flags2,
                               &rect);
      }
      break;
    case ttmNative:
      currentRenderer_->DrawThemeText(dc, target.Element, target.Part, target.State, text, charCount, flags, flags2, r);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Renderers and theme changes
// ---------------------------------------------------------------------------------------------

void TKWOThemeServices::RegisterThemeRenderer(TKWOThemeRenderer* renderer) {
  if (!renderer) return;
  const AnsiString name = renderer->GetThemeRendererName();
  // Must come before the selection below, which looks the name up in this list.
  renderers_->AddObject(name, renderer);
  // Only the first renderer is selected automatically; later ones are merely listed until someone
  // selects them.
  if (!currentRenderer_) SelectThemeRenderer(name);
}

// An unknown name gives index -1, which the overload below ignores, so the current renderer stays.
void TKWOThemeServices::SelectThemeRenderer(const AnsiString& name) { SelectThemeRenderer(renderers_->IndexOf(name)); }

void TKWOThemeServices::SelectThemeRenderer(int index) {
  if (index < 0 || index >= renderers_->Count()) return;
  auto* renderer = dynamic_cast<TKWOThemeRenderer*>(renderers_->Objects(index));
  if (!renderer) return;
  // Set before the theme is activated and the change announced, so that whoever repaints in
  // response already reaches the new renderer. Selecting the current renderer again is not
  // skipped: it reloads the default theme and announces the change once more.
  currentRenderer_ = renderer;
  renderer->ActivateDefaultTheme(AnsiString(), true);
  ApplyThemeChange();
}

bool TKWOThemeServices::ActivateColorScheme(const AnsiString& name) {
  // False when no renderer is selected. Unlike DeactivateTheme, this method and ActivateTheme do
  // not announce a change themselves.
  return currentRenderer_ && currentRenderer_->ActivateColorScheme(name, true);
}

bool TKWOThemeServices::ActivateTheme(const AnsiString& themeName, const AnsiString& schemeName) {
  return currentRenderer_ && currentRenderer_->ActivateTheme(themeName, schemeName);
}

void TKWOThemeServices::DeactivateTheme() {
  if (!currentRenderer_) return;
  // The renderer stays selected, so a later ActivateTheme still has something to act on. The
  // change is announced only after the theme is gone.
  currentRenderer_->DeactivateTheme();
  ApplyThemeChange();
}

void TKWOThemeServices::SetSubstToolBarToButton(bool value) {
  // Setting the same value again must not make the whole application go through a theme change.
  if (value == substToolBarToButton_) return;
  substToolBarToButton_ = value;
  ApplyThemeChange();
}

// The path for changes made inside the program: it tells the application only. The platform
// services are refreshed solely in WndProc, when the system's theme changes.
void TKWOThemeServices::ApplyThemeChange() { DoOnThemeChange(); }

void TKWOThemeServices::DoOnThemeChange() {
  if (KWOApplication) KWOApplication->DoThemeChange();
}

TThemedElementDetails TKWOThemeServices::GetDetails(TThemedElement element, int ordinal) const {
  // An element outside the enumeration yields empty details. The ordinal is not checked but cut to
  // eight bits, so it has to lie within 0 to 255: 260 would arrive as 4.
  if (element >= kThemedElementCount) return TThemedElementDetails{};
  return ThemedElementDetails(element, static_cast<std::uint8_t>(ordinal));
}

// ---------------------------------------------------------------------------------------------
// The accessor
// ---------------------------------------------------------------------------------------------

TKWOThemeServices* KWOThemeServices() {
  // Built on first use, which also loads the theme library and creates the message window.
  if (!kwoThemeServices) kwoThemeServices = new TKWOThemeServices();
  return kwoThemeServices;
}

void FreeKWOThemeServices() {
  // The object goes first because it holds an entry pointer into the library closed on the next
  // line.
  FreeAndNil(kwoThemeServices);
  Uxtheme::CloseLibrary(fontLibrary);
  fontLibrary = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TKWOThemesControllerBase
// ---------------------------------------------------------------------------------------------

void TKWOThemesControllerBase::Publish(TPublisher<TKWOThemesControllerBase>& p) {
  // Default(true) only tells streaming which value may be omitted; it does not set the field,
  // which has to start as true to match.
  p.Property("Enabled", &TKWOThemesControllerBase::Enabled, &TKWOThemesControllerBase::SetEnabled).Default(true);
}

TKWOThemesControllerBase::TKWOThemesControllerBase(TComponent* owner) : TKWOCustomComponent(owner) {}

void TKWOThemesControllerBase::SetEnabled(bool value) {
  // Stored before the renderer is looked up, so the setting is kept even when there is no renderer
  // yet.
  enabled_ = value;
  TKWOThemeRenderer* renderer = GetThemeRenderer();
  if (!renderer) return;
  renderer->SetEnabled(enabled_);
  // Enabling also makes this controller's renderer the current one, but not in the designer, where
  // the running application's look must not change. Disabling leaves the selection alone and
  // relies on ThemesEnabled asking the renderer.
  if (enabled_ && !ComponentState().Contains(csDesigning))
    KWOThemeServices()->SelectThemeRenderer(renderer->GetThemeRendererName());
}

void TKWOThemesControllerBase::RegisterController() {
  // ClassName puts the actual class into the message, so it names the descendant that lacks the
  // override.
  throw Exception(ClassName() + ".RegisterController method undefined!");
}

void TKWOThemesControllerBase::UnregisterController() {
  throw Exception(ClassName() + ".UnregisterController method undefined!");
}

TKWOThemeRenderer* TKWOThemesControllerBase::GetThemeRenderer() {
  throw Exception("TKWOThemesControllerBase.GetThemeRenderer method is not implemented!");
}

void TKWOThemesControllerBase::Notification(TComponent* component, TOperation operation) {
  TKWOCustomComponent::Notification(component, operation);
  if (operation == opRemove && component == this) UnregisterController();
  // Unlike the removal above, an insertion is not compared with this, so RegisterController may
  // run several times for one controller, and overrides have to tolerate that.
  if (operation == opInsert) RegisterController();
}

// ---------------------------------------------------------------------------------------------
// KWOSetThemeMode
// ---------------------------------------------------------------------------------------------

namespace {

void setOwnedThemeModes(TComponent* owner, TKWOThemeMode mode) {
  if (!owner) return;
  // Visits directly owned components only; what those own in turn is not reached.
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* component = owner->Components(i);
    const TClass cls = ClassOf(component);
    // Components are picked by a published property name, so they need no common base class. Those
    // without ThemeMode, or with a read-only one, are passed over.
    const TPropInfo* prop = cls ? cls->FindProperty("ThemeMode") : nullptr;
    // The mode is written as the ordinal of the enumeration, through the property's own access.
    if (prop && prop->CanWrite()) prop->Access->SetOrd(component, mode);
  }
}

}  // namespace

// The form's own ThemeMode is not touched, only that of the components it owns.
void KWOSetThemeMode(TCustomForm* form, TKWOThemeMode mode) { setOwnedThemeModes(form, mode); }
// Ownership counts here, not parentage: a button placed on a panel but owned by the form is
// reached through the form, not through the panel.
void KWOSetThemeMode(TWinControl* control, TKWOThemeMode mode) { setOwnedThemeModes(control, mode); }
