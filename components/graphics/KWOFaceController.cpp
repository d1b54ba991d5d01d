// The face controller: a control's state, the getters, the registered controls, styles and state files.
#include "components/graphics/KWOFaceController.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOBevel.h"
#include "components/graphics/KWOStyleManager.h"

namespace {

// Gives null both for a null control and for one that lacks the interface, so callers test only
// the result and a missing interface reads as a plain "no".
template <class I>
I* ask(TComponent* control) {
  I* intf = nullptr;
  return control && KWOSupports(control, intf) ? intf : nullptr;
}

std::uint8_t flag(bool set) { return set ? kwoStateSet : kwoStateClear; }

// Dereferences the control unchecked; the callers pass entries of controls_, which RegisterControl
// keeps free of nulls.
bool isBeingLoaded(TComponent* control) {
  const TComponentState state = control->ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading);
}

// Where the pool's text ends in a state file: after its closing "end", the first line that holds
// nothing else (the objects' properties are indented).
std::size_t poolTextEnd(std::string_view text) {
  // Gives the offset just past "end", so the line break stays with the second part. For "object
  // X\r\nend\r\n<" the lines tried start at 0, 9 (empty, between \r and \n) and 10; the last
  // matches and 13 is returned. The match is exact: an indented "end" or the collection's "end>"
  // does not count.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (text.substr(start, end - start) == "end") return end;
    start = end + 1;
  }
  // An empty text ends here too, as the loop never runs.
  throw EReadError("Error reading the state file: 'end' of the settings expected");
}

}  // namespace

// States has no setter, so the collection tied to this controller's pool cannot be swapped for
// another one.
void TKWOFaceController::Publish(TPublisher<TKWOFaceController>& p) {
  p.Property("StyleManager", &TKWOFaceController::StyleManager, &TKWOFaceController::SetStyleManager);
  p.Property("StyleName", &TKWOFaceController::StyleName, &TKWOFaceController::SetStyleName);
  p.Property("States", &TKWOFaceController::States);
  p.Property("OnSetFaceController", &TKWOFaceController::OnSetFaceController);
}

// states_ is built with the raw pointer of objects_, so objects_ must stay declared before states_
// in the class.
TKWOFaceController::TKWOFaceController(TComponent* owner)
    : TKWOCustomComponent(owner), link_(std::make_unique<TKWOChangeLink>()),
      objects_(std::make_unique<TKWOCFCSettingObjects>(nullptr)),
      states_(std::make_unique<TKWOCFCStateObjects>(this, objects_.get())) {
  link_->OnChange = TNotifyEvent(this, &TKWOFaceController::StyleMgrChange);
}

// The entries go before the pool they point to.
TKWOFaceController::~TKWOFaceController() {
  if (styleManager_) styleManager_->RemoveFreeNotification(this);
  states_.reset();
  objects_.reset();
  link_.reset();  // leaves the style manager's links
}

// ---- a control's state ----

TKWOCFCStateKey TKWOFaceController::StateOf(TComponent* control) {
  auto* fc = ask<IKWOFaceController>(control);
  auto* pressable = ask<IKWOFaceControllerPressable>(control);
  auto* editable = ask<IKWOFaceControllerEditable>(control);
  // The key is positional, so the order here is fixed: focused, mouse above, pressed, modified,
  // read-only, invalid, disabled. The last is the negated answer and still needs fc, so a control
  // without the interface counts as enabled. A focused, enabled button that is up sets the first
  // flag alone.
  const TKWOCFCStateKey flags{flag(fc && fc->fcGetFocused()),
                              flag(fc && fc->fcGetMouseAbove()),
                              flag(pressable && pressable->fcGetPressed()),
                              flag(editable && editable->fcGetModified()),
                              flag(editable && editable->fcGetReadOnly()),
                              flag(editable && editable->fcGetInvalidData()),
                              flag(fc && !fc->fcGetEnabled())};
  return KWOCFCResolveState(flags);
}

TKWOCFCStateObject* TKWOFaceController::findState(TComponent* control) {
  const TKWOCFCStateKey state = StateOf(control);
  const int index = states_->ItemByKind(state);
  return index < 0 ? nullptr : states_->Items(index);
}

TPersistent* TKWOFaceController::GetStateObject(TComponent* control, TClass cls) {
  // A null class is answered before the control is asked anything.
  TKWOCFCStateObject* entry = cls ? findState(control) : nullptr;
  if (!entry) return nullptr;
  for (int i = 0; i < entry->Settings()->Count(); ++i) {
    TObject* object = entry->Settings()->GetObject(i);
    // The first match in the entry's order wins; a second object of the same class is not reached.
    // The typed getters rely on this test for their static_cast.
    if (cls->IsInstance(object)) return static_cast<TPersistent*>(object);
  }
  return nullptr;
}

TKWO3DCaption* TKWOFaceController::GetFont3D(TComponent* control) {
  return static_cast<TKWO3DCaption*>(GetStateObject(control, TKWO3DCaption::StaticClass()));
}

TKWOBevel* TKWOFaceController::GetBevel(TComponent* control) {
  return static_cast<TKWOBevel*>(GetStateObject(control, TKWOBevel::StaticClass()));
}

bool TKWOFaceController::GetTransparent(TComponent* control) {
  // An object in the entry decides even when its value is false: it makes a control opaque that
  // calls itself transparent. The control is asked only when there is no such object.
  if (auto* settings = static_cast<TKWOCtlSettings*>(GetStateObject(control, TKWOCtlSettings::StaticClass())))
    return settings->Transparent();
  auto* fc = ask<IKWOFaceController>(control);
  return fc && fc->fcGetTransparent();
}

bool TKWOFaceController::GetBorderCtlXP(TComponent* control) {
  if (auto* settings = static_cast<TKWOCtlSettings*>(GetStateObject(control, TKWOCtlSettings::StaticClass())))
    return settings->CtlXP();
  auto* fc = ask<IKWOFaceController>(control);
  return fc && fc->fcGetCtlXP();
}

TColor TKWOFaceController::GetBackColor(TComponent* control) {
  if (auto* color = static_cast<TKWOColorObject*>(GetStateObject(control, TKWOColorObject::StaticClass())))
    return color->Color();
  auto* fc = ask<IKWOFaceController>(control);
  return fc ? fc->fcGetBackColor() : clBackground;
}

// Asks the same question as GetBorderCtlXP but skips the entry, so a TKWOCtlSettings object
// changes the XP look of the border and not of the back.
bool TKWOFaceController::GetBackCtlXP(TComponent* control) {
  auto* fc = ask<IKWOFaceController>(control);
  return fc && fc->fcGetCtlXP();
}

bool TKWOFaceController::GetBorderCtl3D(TComponent* control) {
  auto* fc = ask<IKWOFaceController>(control);
  return fc && fc->fcGetBorderCtl3D();
}

bool TKWOFaceController::Paint(TComponent* control) {
  TKWOCFCStateObject* entry = findState(control);
  return entry && entry->Paint();
}

// ---- controls ----

void TKWOFaceController::RegisterControl(TComponent* control) {
  // A control registering twice is kept once, so a style pass writes to it once. The list holds
  // plain pointers and Notification clears only the style manager, so a control must unregister
  // before it is freed.
  if (control && std::find(controls_.begin(), controls_.end(), control) == controls_.end()) controls_.push_back(control);
}

void TKWOFaceController::UnregisterControl(TComponent* control) {
  // Once the controller is being destroyed the list is left as it is, since it goes with the
  // controller.
  if (ComponentState().Contains(csDestroying)) return;
  std::erase(controls_, control);
}

void TKWOFaceController::UpdateControls() {
  for (TComponent* control : controls_) KWOFaceControllerInvalidate(control);
}

void TKWOFaceController::FillControlList() {
  TComponent* owner = Owner();
  if (!owner) return;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* component = owner->Components(i);
    // Where KWOFaceControllerIsControl accepts any component, the interface alone decides.
    auto* fc = KWOFaceControllerIsControl(component) ? ask<IKWOFaceController>(component) : nullptr;
    if (!fc) continue;
    // Without a handler each candidate is accepted. Nothing is added to controls_ here:
    // registering is left to the control, in fcSetFaceController.
    bool accept = true;
    if (OnSetFaceController) OnSetFaceController(this, component, accept);
    if (accept) fc->fcSetFaceController(this);
  }
}

// ---- the pool ----

int TKWOFaceController::AddSettingObject(TPersistent* object) { return objects_->Add(object, AnsiString()); }

int TKWOFaceController::AddSettingObject(TKWOCFCSettingObjectKind kind) { return objects_->Add(kind); }

void TKWOFaceController::RemoveSettingObject(TPersistent* object) { objects_->Remove(object); }

// ---- styles ----

void TKWOFaceController::StateChanged(TComponent* control) {
  // Checked here as well as in ApplyStateStyle, so that without a manager the control is not asked
  // for its state.
  if (styleManager_) ApplyStateStyle(control, StateOf(control));
}

void TKWOFaceController::ApplyStateStyle(TComponent* control, const TKWOCFCStateKey& state) {
  // Writing a style can itself change a control's state; the flag keeps such a change from
  // starting another style while UpdateStyle runs.
  if (updating_ || !styleManager_) return;
  // The normal state is not looked up, so a style object in an entry for it has no effect here.
  const int index = state == KWOCFCNormalState ? -1 : states_->ItemByKind(state);
  if (index < 0) {
    styleManager_->ApplyStyle(control, styleName_, true, AnsiString());
    return;
  }
  TKWOCFCStateObject* entry = states_->Items(index);
  const int style = entry->IndexOfSetting(cfcStyle);
  // Without a style object the control keeps the style it last received, which may be that of its
  // previous state.
  if (style >= 0)
    styleManager_->ApplyStyle(control, styleName_, true,
                              static_cast<TKWOStyleObject*>(entry->Settings()->GetObject(style))->StyleName());
}

void TKWOFaceController::SetStyleManager(TKWOStyleManager* manager) {
  // Setting the same manager again must not register the link and the notification twice.
  if (manager == styleManager_) return;
  if (styleManager_) {
    styleManager_->RemoveFreeNotification(this);
    styleManager_->UnRegisterChanges(link_.get());
  }
  styleManager_ = manager;
  if (styleManager_) {
    styleManager_->FreeNotification(this);
    styleManager_->RegisterChanges(link_.get());
  }
  // With a null manager this writes nothing, and the controls keep the values they have.
  UpdateStyle();
}

void TKWOFaceController::SetStyleName(const AnsiString& name) {
  if (name == styleName_) return;
  styleName_ = name;
  UpdateStyle();
}

void TKWOFaceController::UpdateStyle() {
  if (controls_.empty()) return;
  updating_ = true;
  // Reset even when a style throws; a flag left set would make ApplyStateStyle ignore later state
  // changes.
  const TScopeExit done([&] { updating_ = false; });
  if (!styleManager_) return;
  // A copy, because applying a style may make a control register or unregister, which would
  // invalidate the iteration over controls_.
  const std::vector<TComponent*> controls = controls_;
  for (TComponent* control : controls)
    if (!isBeingLoaded(control)) styleManager_->ApplyStyle(control, styleName_, true, AnsiString());
}

void TKWOFaceController::StyleMgrChange(TObject*) {
  if (!styleManager_) return;
  const std::vector<TComponent*> controls = controls_;
  for (TComponent* control : controls) {
    // Skipped before drawing is stopped, so a skipped control needs no resume.
    if (isBeingLoaded(control)) continue;
    // Drawing resumes whatever the style does, even a value that does not convert.
    KWOFaceControllerSetRedraw(control, false);
    // The guard lives in the loop body, so each control draws again before the next one is
    // stopped.
    const TScopeExit redraw([&] { KWOFaceControllerSetRedraw(control, true); });
    styleManager_->ApplyStyle(control, styleName_, true, AnsiString());
  }
}

// ---- persistence ----

void TKWOFaceController::Loaded() {
  TKWOCustomComponent::Loaded();
  // Comes last, when the pool ("Settings") and the entries ("States"), two separate properties,
  // have both been read.
  states_->Synchronize();
}

void TKWOFaceController::Notification(TComponent* component, TOperation operation) {
  TKWOCustomComponent::Notification(component, operation);
  // Only the pointer is cleared: the manager is going, and the controls keep their current values.
  if (operation == opRemove && component == styleManager_) styleManager_ = nullptr;
}

void TKWOFaceController::DefineProperties(TFiler* filer) {
  TKWOCustomComponent::DefineProperties(filer);
  // Stored forms carry this property name, so renaming it cuts them off from their pool.
  filer->DefineBinaryProperty("Settings", TStreamProc(this, &TKWOFaceController::readSettings),
                              TStreamProc(this, &TKWOFaceController::writeSettings), objects_->Count() > 0);
}

void TKWOFaceController::readSettings(TStream* stream) { objects_->LoadFromStream(stream); }

void TKWOFaceController::writeSettings(TStream* stream) { objects_->SaveToStream(stream); }

void TKWOFaceController::SaveToFile(const AnsiString& fileName) {
  // The text is complete before the file is touched, so a failure while writing the entries leaves
  // the old file. The pool must come first, as LoadFromFile splits the text at its end.
  std::string text = objects_->SaveToText();
  TWriter writer;
  writer.WriteCollection(states_.get());
  text += writer.Text();
  text += "\r\n";
  WriteFileAtomically(fileName, text);
}

void TKWOFaceController::LoadFromFile(const AnsiString& fileName) {
  std::string text;
  {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    text.resize(static_cast<std::size_t>(file.Size()));
    // An empty file skips the read and fails in poolTextEnd.
    if (!text.empty()) file.ReadBuffer(text.data(), static_cast<int>(text.size()));
  }
  const std::size_t split = poolTextEnd(text);
  // Both read aside first: the controller changes only once the whole file is read.
  TKWOCFCSettingObjects objects(nullptr);
  objects.LoadFromText(std::string_view(text).substr(0, split));
  // Bound to the temporary pool, so the entries are read against the objects they came with.
  // Declared after the pool, it is also destroyed before it.
  TKWOCFCStateObjects states(this, &objects);
  TReader reader(std::string_view(text).substr(split), fileName);
  if (reader.NextValue() != vaCollection) reader.Error("Collection expected");
  reader.ReadCollection(&states);
  // The pool first: the entries assigned next name objects that must already be in it.
  objects_->TakeFrom(&objects);
  states_->Assign(&states);
}

void TKWOFaceController::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOFaceController*>(source);
  if (!other) {
    TKWOCustomComponent::Assign(source);
    return;
  }
  // Pool, then binding, then entries, for the same reason as in LoadFromFile. The style manager,
  // StyleName, the registered controls and the event stay this controller's own.
  objects_->Assign(other->Objects());
  states_->SetObjects(objects_.get());
  states_->Assign(other->States());
}
