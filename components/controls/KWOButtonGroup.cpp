// The button groups' base.
#include "components/controls/KWOButtonGroup.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOContainerWindows.h"

#include <algorithm>

// Keeps a set of child buttons in step with the group's settings and turns their clicks into the
// group's value and events. Setters store a value, then either push it straight into the buttons
// or call GetIMLGlyphChange, which has the descendant's UpdateButtons bring them up to date.
// ArrangeButtons computes the grid and shows the buttons, and resizing, font changes and the end
// of an update lead back to it. The flags reading_, arranging_ and updatingButtons_ hold back
// layout during streaming, re-entry and clicks caused by code. After a form is read, Loaded runs
// UpdateButtons, so settings that were only stored until then reach the buttons.
void TKWOCustomButtonGroup::Publish(TPublisher<TKWOCustomButtonGroup>& p) {
  using G = TKWOCustomButtonGroup;
  p.Property("BtnAlignment", &G::BtnAlignment, &G::SetBtnAlignment);
  p.Property("Columns", &G::Columns, &G::SetColumns).Default(1);
  p.Property("FlatGlyphs", &G::FlatGlyphs, &G::SetFlatGlyphs).Default(false);
  p.Property("FocusStyle", &G::FocusStyle, &G::SetFocusStyle).Default(fcText);
  p.Property("FocusColor", &G::FocusColor, &G::SetFocusColor).Default(clGray).Idents(ColorIdents);
  p.Property("UseFocusColor", &G::UseFocusColor, &G::SetUseFocusColor).Default(false);
  p.Property("Font3D", &G::Font3D, &G::SetFont3D);
  // A global image list is not written here but under GlyphInternal, see DefineProperties.
  p.Property("GlyphImageList", &G::GlyphImageList, &G::SetGlyphImageList).Stored(&G::isGlyphListStored);
  // Both index properties share one getter and setter; the trailing 0 or 1 is passed to them as
  // the index that picks the field.
  p.Property("GlyphImageIndex", &G::GetGlyphIndex, &G::SetGlyphIndex, 0).Default(0);
  p.Property("GlyphListIndex", &G::GetGlyphIndex, &G::SetGlyphIndex, 1).Default(0);
  p.Property("GlyphFlat", &G::GlyphFlat, &G::SetGlyphFlat).Default(false);
  p.Property("GlyphSize", &G::GlyphSize, &G::SetGlyphSize).Default(13);
  p.Property("GlyphTransparentColor", &G::GlyphTransparentColor, &G::SetGlyphTransparentColor)
      .Default(clOlive)
      .Idents(ColorIdents);
  p.Property("HelpContext", &G::HelpContext, &G::SetHelpContext).Default(0);
  p.Property("HelpContextBtn", &G::HelpContextBtn, &G::SetHelpContextBtn).Default(ciDefault);
  p.Property("Items", &G::Items, &G::SetItems);
  p.Property("ItemHeight", &G::ItemHeight, &G::SetItemHeight).Default(-1);
  p.Property("ItemOffset", &G::ItemOffset, &G::SetItemOffset).Default(4);
  p.Property("MultiLine", &G::MultiLine, &G::SetMultiLine).Default(true);
  p.Property("ReadOnly", &G::ReadOnly, &G::SetReadOnly).Default(false);
  p.Property("UseBitmap", &G::UseBitmap, &G::SetUseBitmap).Default(false);
  p.Property("AutoSize", &G::AutoSize, &G::SetAutoSize).Default(false);
  p.Property("OnChange", &G::OnChange);
  p.Property("OnKeyDown", &G::OnKeyDown);
  p.Property("OnKeyPress", &G::OnKeyPress);
  p.Property("OnKeyUp", &G::OnKeyUp);
}

TKWOCustomButtonGroup::TKWOCustomButtonGroup(TComponent* owner)
    : TKWOCustomGroupBox(owner), items_(std::make_unique<TStringList>()),
      btnAlignment_(std::make_unique<TKWOGlyphTextLayout>(this)), font3D_(std::make_unique<TKWO3DCaption>(this)),
      glyphImages_(this, TNotifyEvent(this, &TKWOCustomButtonGroup::glyphListChange)) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls});
  // Set before OnChange is connected, so this default does not run alignmentChange during
  // construction.
  btnAlignment_->SetAlignment(agCenterLeft);
  btnAlignment_->OnChange = TNotifyEvent(this, &TKWOCustomButtonGroup::alignmentChange);
  font3D_->OnChange = TNotifyEvent(this, &TKWOCustomButtonGroup::font3DChange);
  items_->OnChange = TNotifyEvent(this, &TKWOCustomButtonGroup::itemsChange);
}

TKWOCustomButtonGroup::~TKWOCustomButtonGroup() {
  // The descendant part of the object is already destroyed here, so a late change event that ended
  // in UpdateButtons would call a pure virtual method. The handlers are therefore detached before
  // any member goes.
  items_->OnChange = nullptr;
  btnAlignment_->OnChange = nullptr;
  font3D_->OnChange = nullptr;
  // The descendants' destructors have freed their buttons already; any left go with the group.
  buttons_.clear();
}

// Compares pointers only, and gives -1 for null or for a button that is not registered.
int TKWOCustomButtonGroup::IndexOfButton(TObject* button) const {
  const auto at = std::find(buttons_.begin(), buttons_.end(), button);
  return at == buttons_.end() ? -1 : static_cast<int>(at - buttons_.begin());
}

// Appends, so the order of registration is the button's index, its cell in the grid and its line
// of Items. A button must register once only, or it would take two cells.
void TKWOCustomButtonGroup::RegisterButton(TKWOButtonControl* button) { buttons_.push_back(button); }

void TKWOCustomButtonGroup::AdoptButton(TKWOButtonControl* button) {
  button->SetControlStyle(button->ControlStyle() + TControlStyle{csReplicatable});
  button->SetVisible(false);
  button->SetParentShowHint(false);
  button->SetTransparent(true);
  // Registered before it gets a parent, so anything the group does in answer to the new child
  // already finds the button in buttons_. It stays hidden until ArrangeButtons has given it a
  // place.
  RegisterButton(button);
  button->SetEnabled(Enabled());
  button->SetParent(this);
}

void TKWOCustomButtonGroup::ShowMouseMessage(const TMessage& message) {
  Perform(message.Msg, message.WParam, message.LParam);
  // Has to follow Perform, since handling a button-down message is what sets these states and the
  // capture.
  SetControlState(ControlState() - TControlState{csClicked, csLButtonDown});
  if (MouseCapture()) SetMouseCapture(false);
}

// Later buttons move down by one index; a button that is not in the list changes nothing.
void TKWOCustomButtonGroup::UnRegisterButton(TKWOButtonControl* button) { std::erase(buttons_, button); }

void TKWOCustomButtonGroup::FreeLastButton() {
  // Needs at least one button, because back() on an empty vector is undefined.
  TKWOButtonControl* last = buttons_.back();
  // The focus is moved while the button still exists. The group is tried first, then its parent;
  // if neither can take it, it is not moved.
  if (last->HandleAllocated() && last->Focused()) {
    if (CanFocus()) SetFocus();
    else if (Parent() && Parent()->CanFocus()) Parent()->SetFocus();
  }
  delete last;  // unregisters itself
}

// ---- settings ----

void TKWOCustomButtonGroup::SetColumns(int value) {
  // Clamped before the comparison, so asking for 40 columns when there are already 32 counts as no
  // change and causes no layout.
  value = KWOClampColumns(value);
  if (columns_ == value) return;
  columns_ = value;
  ArrangeButtons();
}

void TKWOCustomButtonGroup::SetItemHeight(int value) {
  if (itemHeight_ == value) return;
  itemHeight_ = value;
  ArrangeButtons();
}

void TKWOCustomButtonGroup::SetItemOffset(int value) {
  if (itemOffset_ == value) return;
  itemOffset_ = value;
  ArrangeButtons();
}

void TKWOCustomButtonGroup::SetMultiLine(bool value) {
  if (multiLine_ == value) return;
  multiLine_ = value;
  for (TKWOButtonControl* b : buttons_) b->SetMultiLine(value);
  ArrangeButtons();
}

void TKWOCustomButtonGroup::SetReadOnly(bool value) {
  // There is no test for an equal value, so setting it again puts every button back in line with
  // the group. The layout does not depend on it.
  readOnly_ = value;
  for (TKWOButtonControl* b : buttons_) b->SetReadOnly(value);
}

void TKWOCustomButtonGroup::SetFlatGlyphs(bool value) {
  if (flatGlyphs_ == value) return;
  flatGlyphs_ = value;
  // While loading only the field is kept; the UpdateButtons call in Loaded passes it on.
  if (!ComponentState().Contains(csLoading))
    for (TKWOButtonControl* b : buttons_) b->SetFlat(value);
  ArrangeButtons();
}

void TKWOCustomButtonGroup::SetGlyphFlat(bool value) {
  if (glyphFlat_ == value) return;
  glyphFlat_ = value;
  // Even when the buttons are skipped here the value is stored, and ApplyCommonSettings copies it
  // the next time it runs.
  if (ComponentState().Contains(csLoading) || !IMLEmpty()) return;
  for (TKWOButtonControl* b : buttons_) b->SetBool(2, value);
}

void TKWOCustomButtonGroup::SetGlyphSize(int value) {
  if (glyphSize_ == value) return;
  glyphSize_ = value;
  if (ComponentState().Contains(csLoading) || !IMLEmpty()) return;
  for (TKWOButtonControl* b : buttons_) b->SetGlyphSize(value);
  ArrangeButtons();
}

void TKWOCustomButtonGroup::SetUseBitmap(bool value) {
  useBitmap_ = value;
  for (TKWOButtonControl* b : buttons_) b->SetUseBitmap(value);
}

void TKWOCustomButtonGroup::SetGlyphImageList(TCustomImageList* value) {
  if (glyphImages_.SetList(value)) GetIMLGlyphChange(nullptr);
}

void TKWOCustomButtonGroup::SetGlyphIndex(int index, int value) {
  if (value < 0) return;
  // Index 0 selects the first field and any other index the second.
  int& field = index == 0 ? glyphImageIndex_ : glyphListIndex_;
  if (field == value) return;
  field = value;
  GetIMLGlyphChange(nullptr);
}

void TKWOCustomButtonGroup::SetGlyphTransparent(bool value) {
  if (glyphTransparent_ == value) return;
  glyphTransparent_ = value;
  GetIMLGlyphChange(nullptr);
}

void TKWOCustomButtonGroup::SetGlyphTransparentColor(TColor value) {
  if (glyphTransparentColor_ == value) return;
  glyphTransparentColor_ = value;
  GetIMLGlyphChange(nullptr);
}

void TKWOCustomButtonGroup::SetFocusStyle(TKWOGlyphTextFocusStyle value) {
  if (focusStyle_ == value) return;
  focusStyle_ = value;
  // At design time the value is stored without updating the buttons; they get it with the next
  // ApplyCommonSettings. FocusColor and UseFocusColor work alike.
  if (!ComponentState().Contains(csDesigning)) GetIMLGlyphChange(nullptr);
}

void TKWOCustomButtonGroup::SetFocusColor(TColor value) {
  if (focusColor_ == value) return;
  focusColor_ = value;
  if (!ComponentState().Contains(csDesigning)) GetIMLGlyphChange(nullptr);
}

void TKWOCustomButtonGroup::SetUseFocusColor(bool value) {
  if (useFocusColor_ == value) return;
  useFocusColor_ = value;
  if (!ComponentState().Contains(csDesigning)) GetIMLGlyphChange(nullptr);
}

// The group keeps its own layout object and only takes over the contents of value. Passing them to
// the buttons is left to alignmentChange, which is connected to that object's OnChange.
void TKWOCustomButtonGroup::SetBtnAlignment(TKWOGlyphTextLayout* value) { btnAlignment_->Assign(value); }

void TKWOCustomButtonGroup::alignmentChange(TObject*) {
  for (TKWOButtonControl* b : buttons_) b->SetAlignment(btnAlignment_.get());
  ArrangeButtons();
}

void TKWOCustomButtonGroup::SetHelpContext(int value) {
  TKWOCustomGroupBox::SetHelpContext(value);
  // Setting the present mode again recomputes each button's number from the new base.
  SetHelpContextBtn(helpContextBtn_);
}

int TKWOCustomButtonGroup::ButtonHelpContext(int index) const {
  switch (helpContextBtn_) {
    case ciSameAsParent: return HelpContext();
    // With a group context of 100 the first button gets 101 and the third 103. An index of -1, an
    // unknown button, gives 100, the group's own.
    case ciAutoNumbered: return HelpContext() + index + 1;
    default: return 0;
  }
}

void TKWOCustomButtonGroup::SetHelpContextBtn(TKWOChildHelpContextID value) {
  // Must not return early on an equal value, because SetHelpContext relies on the loop running
  // with an unchanged mode.
  helpContextBtn_ = value;
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetHelpContext(ButtonHelpContext(static_cast<int>(i)));
}

void TKWOCustomButtonGroup::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  // Switching it off leaves the group at its present height, as ArrangeButtons then no longer sets
  // the bounds.
  autoSize_ = value;
  ArrangeButtons();
}

void TKWOCustomButtonGroup::ApplyCommonSettings(TKWOButtonControl* b, int index) {
  // The index must be a valid line of Items; it also decides the help context at the end.
  b->SetCaption(items_->Strings(index));
  b->SetAlignment(btnAlignment_.get());
  b->SetIndex(0, glyphImageIndex_);
  b->SetIndex(1, glyphListIndex_);
  b->SetParentColor(true);
  b->SetImageList(GlyphImageList());
  // Flag 1 is the glyph's transparency and flag 2, further down, its flat look.
  b->SetBool(1, glyphTransparent_);
  b->SetGlyphTransparentColor(glyphTransparentColor_);
  // These two make the button's glyph strip again: only when they change.
  if (b->GlyphSize() != glyphSize_) b->SetGlyphSize(glyphSize_);
  if (b->GetBool(2) != glyphFlat_) b->SetBool(2, glyphFlat_);
  b->SetFocusStyle(focusStyle_);
  b->SetFocusColor(focusColor_);
  b->SetUseFocusColor(useFocusColor_);
  b->SetFont3D(font3D_.get());
  b->SetUseBitmap(useBitmap_);
  b->SetFlat(flatGlyphs_);
  b->SetMultiLine(multiLine_);
  b->SetReadOnly(readOnly_);
  b->SetParentBackground(ParentBackground());
  b->SetThemeMode(ThemeMode());
  b->SetEnabled(Enabled());
  b->SetHelpContext(ButtonHelpContext(index));
}

// ---- layout ----

void TKWOCustomButtonGroup::ArrangeButtons() {
  // The arranging_ test stops recursion: SetBounds below can resize the group, and WMSize calls
  // back into this method.
  if (reading_ || IsUpdating() || buttons_.empty() || arranging_) return;
  // Clears the flag on an exception too; otherwise one failed layout would block all later ones.
  const TScopeExit done([&] { arranging_ = false; });
  arranging_ = true;
  TKWOButtonGrid grid;
  grid.Align = Alignment();
  grid.BevelExt = BevelExt();
  grid.CaptionHeight = Caption().IsEmpty() ? 0 : GetCaptionHeight();
  grid.Columns = columns_;
  grid.ItemOffset = itemOffset_;
  grid.ItemHeight = itemHeight_;
  grid.Count = ButtonCount();
  int width = Width(), height = Height();
  // CanAutoSize works on copies of the present size, so the group is resized only when the
  // computed height differs.
  if (autoSize_ && CanAutoSize(width, height) && height != Height()) SetBounds(Left(), Top(), width, height);
  // Read only now, because the line above may have changed the size the cells are divided from.
  grid.Width = Width();
  grid.Height = Height();
  const std::vector<TRect> places = KWOArrangeButtons(grid);
  // Relies on there being no more places than buttons. Showing each one here ends the hidden state
  // AdoptButton left it in.
  for (std::size_t i = 0; i < places.size(); ++i) {
    buttons_[i]->SetBoundsRect(places[i]);
    buttons_[i]->SetVisible(true);
  }
}

// The width is neither read nor changed. Alignment, item offset and the group's size are left at
// the grid's defaults, as only the height is wanted.
bool TKWOCustomButtonGroup::CanAutoSize(int&, int& newHeight) {
  TKWOButtonGrid grid;
  grid.BevelExt = BevelExt();
  grid.CaptionHeight = Caption().IsEmpty() ? 0 : GetCaptionHeight();
  grid.Columns = columns_;
  grid.ItemHeight = itemHeight_;
  grid.Count = ButtonCount();
  return KWOButtonGroupAutoHeight(grid, newHeight);
}

// ---- clicks and changes ----

void TKWOCustomButtonGroup::ButtonClick(TObject* sender) {
  // UpdateButtons may set button states from code, and those must not come back as user clicks.
  if (updatingButtons_) return;
  const int index = IndexOfButton(sender);
  const int old = value_;
  bool skipClick = false;
  // Stored before any event fires, so handlers already see the new value.
  value_ = ClickValue(index, skipClick);
  // If value_ was 1 and ClickValue returns 3, Click and then OnChange run; if it returns 1,
  // neither does. With skipClick set the comparison is passed over, and OnChange runs even for an
  // equal value.
  if (!skipClick) {
    if (value_ == old) return;
    Click();
  }
  // An update in progress holds back OnChange but not the Click above.
  if (!IsUpdating() && OnChange) OnChange(this, index);
}

void TKWOCustomButtonGroup::ItemsChange(TObject*) {
  if (reading_) return;
  if (!ComponentState().Contains(csLoading)) UpdateButtons();
}

void TKWOCustomButtonGroup::GetIMLGlyphChange(TObject* sender) {
  UpdateButtons();
  // GetChange also places the buttons again, which covers a glyph setting that alters the layout.
  if (!reading_) GetChange(sender);
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
}

void TKWOCustomButtonGroup::GetChange(TObject* sender) {
  TKWOCustomGroupBox::GetChange(sender);
  ArrangeButtons();
}

void TKWOCustomButtonGroup::EndUpdate(bool repaint) {
  // The base has to end the update first, since ArrangeButtons returns at once while IsUpdating
  // holds.
  TKWOCustomGroupBox::EndUpdate(false);
  if (!repaint) return;
  ArrangeButtons();
  // The index -1 says that no single button caused the change.
  if (OnChange) OnChange(this, -1);
}

// ---- streaming ----

bool TKWOCustomButtonGroup::isGlyphListStored() const { return !KWOIsGlobalImageList(GlyphImageList()); }

void TKWOCustomButtonGroup::DefineProperties(TFiler* filer) {
  TKWOCustomGroupBox::DefineProperties(filer);
  // The last argument tells whether there is data to write. It is the exact opposite of
  // isGlyphListStored, so the list is saved either as GlyphImageList or as GlyphInternal, not as
  // both.
  filer->DefineProperty("GlyphInternal", TReaderProc(this, &TKWOCustomButtonGroup::readGlyphInternal),
                        TWriterProc(this, &TKWOCustomButtonGroup::writeGlyphInternal),
                        KWOIsGlobalImageList(GlyphImageList()));
}

void TKWOCustomButtonGroup::readGlyphInternal(TReader* reader) { SetGlyphImageList(KWOReadInternalImageList(reader)); }

void TKWOCustomButtonGroup::writeGlyphInternal(TWriter* writer) {
  KWOWriteGlobalIdent(writer, dynamic_cast<TKWOCustomImageList*>(GlyphImageList()));
}

void TKWOCustomButtonGroup::ReadState(TReader* reader) {
  reading_ = true;
  {
    // The inner block ends before CheckRead, so reading_ is already false there and CheckRead may
    // cause updates and layout.
    const TScopeExit done([&] { reading_ = false; });
    TKWOCustomGroupBox::ReadState(reader);
  }
  CheckRead();
}

void TKWOCustomButtonGroup::Loaded() {
  // The base comes first because it ends the csLoading state, under which several setters and
  // ItemsChange hold back.
  TKWOCustomGroupBox::Loaded();
  UpdateButtons();
}

void TKWOCustomButtonGroup::GetChildren(const TGetChildProc&, TComponent*) {}

void TKWOCustomButtonGroup::Notification(TComponent* component, TOperation operation) {
  TKWOCustomGroupBox::Notification(component, operation);
  // ApplyCommonSettings gave this list to each button, so they must be updated too when it goes
  // away.
  if (operation == opRemove && glyphImages_.Removed(component)) GetIMLGlyphChange(nullptr);
}

void TKWOCustomButtonGroup::DoThemeChanged() {
  Invalidate();
  // The theme mode and parent background are copies held by each button, so repainting alone would
  // not bring them up to date.
  UpdateButtons();
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
}

void TKWOCustomButtonGroup::CMEnabledChanged(TMessage& message) {
  TKWOCustomGroupBox::CMEnabledChanged(message);
  for (TKWOButtonControl* b : buttons_) b->SetEnabled(Enabled());
}

void TKWOCustomButtonGroup::CMFontChanged(TMessage& message) {
  TKWOCustomGroupBox::CMFontChanged(message);
  // The caption's height goes into the grid, so a new font can move the rows.
  ArrangeButtons();
}

void TKWOCustomButtonGroup::WMSize(TWMSize& message) {
  TKWOCustomGroupBox::WMSize(message);
  ArrangeButtons();
}
