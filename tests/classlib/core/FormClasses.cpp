/*
 * Gives a small family of components what a form streamer needs: published properties, event
 * handlers and fields, the children each one lists, and data stored outside the properties. The
 * controls also leave traces for a caller to inspect, such as a count of live instances and a log
 * of finished loads, and two special captions make them throw. RegisterFormClasses has to run
 * before a stream that names these classes is read.
 */
#include "tests/classlib/core/FormClasses.h"

namespace formtest {

void TFont::Publish(TPublisher<TFont>& p) {
  p.Property("Height", &TFont::Height, &TFont::SetHeight).Default(-11);
  p.Property("Name", &TFont::Name, &TFont::SetName);
}

void TColumn::Publish(TPublisher<TColumn>& p) {
  p.Property("Width", &TColumn::Width).Default(50);
  p.Property("Title", &TColumn::Title);
  p.Property("Link", &TColumn::Link);
}

// The count rises only after the three owned objects exist, so a throw while creating them leaves
// LiveControls unchanged.
TControl::TControl(TComponent* owner)
    : TComponent(owner), font_(new TFont), items_(new TStringList),
      columns_(new TOwnedCollection(this, TCollection::ItemClass<TColumn>())) {
  ++LiveControls;
}

TControl::~TControl() {
  delete font_;
  delete items_;
  delete columns_;
  --LiveControls;
}

void TControl::Publish(TPublisher<TControl>& p) {
  p.Property("Left", &TControl::Left).Default(0);
  p.Property("Caption", &TControl::GetCaption, &TControl::SetCaption);
  p.Property("Hint", &TControl::Hint);
  p.Property("Alignment", &TControl::Alignment).Default(taLeft);
  p.Property("Sides", &TControl::Sides).Default(TSides{sdLeft, sdTop}).TypeName("TSides");
  p.Property("Ratio", &TControl::Ratio);
  p.Property("Visible", &TControl::Visible).Default(true);
  p.Property("Accel", &TControl::Accel).Default(0);
  p.Property("Big", &TControl::Big).Default(0);
  p.Property("Color", &TControl::Color).Default(clBtnFace).Idents(ColorIdents).TypeName("TColor");
  p.Property("Font", &TControl::Font);
  p.Property("Items", &TControl::Items);
  p.Property("Columns", &TControl::Columns);
  p.Property("Buddy", &TControl::Buddy);
  p.Property("OnClick", &TControl::OnClick);
  p.Property("OnChanged", &TControl::OnChanged);
}

// The refusal comes before the assignment, so the old caption survives the exception.
// CaptionSetWhileReading describes the latest accepted call only: a later set outside loading
// turns it back to false.
void TControl::SetCaption(const AnsiString& caption) {
  if (caption == "raise") throw EInvalidOperation("Caption refused");
  Caption = caption;
  CaptionSetWhileReading = ComponentState().Contains(csLoading) && ComponentState().Contains(csReading);
}

// Walks the root's components, not this control's own: the root owns them, while the parent
// decides who lists them. Children come out in the root's component order.
void TControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (root->Components(i)->GetParentComponent() == this) proc(root->Components(i));
}

// Logs name and buddy as "A:B", or "A:" without a buddy. A control that throws here leaves no
// entry.
void TControl::Loaded() {
  TComponent::Loaded();
  if (Caption == "fail when loaded") throw EInvalidOperation("Cannot load");
  LoadedLog.push_back(std::string(Name().c_str()) + ":" + (Buddy ? Buddy->Name().c_str() : ""));
}

void TControl::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  filer->DefineBinaryProperty(
      "Data", TStreamProc::FromFunction([this](TStream* s) {
        // No length is stored with the bytes: the stream's whole size is the length.
        Data.resize(static_cast<std::size_t>(s->Size()));
        s->ReadBuffer(Data.data(), static_cast<int>(Data.size()));
      }),
      TStreamProc::FromFunction([this](TStream* s) { s->WriteBuffer(Data.data(), static_cast<int>(Data.size())); }),
      !Data.empty());
  filer->DefineProperty("Points", TReaderProc(this, &TControl::ReadPoints), TWriterProc(this, &TControl::WritePoints),
                        !Points.empty());
  // Read but never written: a stream holding OldStyle still loads, and saving drops it.
  filer->DefineProperty("OldStyle", TReaderProc::FromFunction([this](TReader* r) { OldStyle = r->ReadIdent(); }),
                        nullptr, false);
}

// Clears first, so a second read replaces the points instead of appending. The list markers must
// mirror those of WritePoints.
void TControl::ReadPoints(TReader* reader) {
  Points.clear();
  reader->ReadListBegin();
  while (!reader->EndOfList()) Points.push_back(reader->ReadInteger());
  reader->ReadListEnd();
}

void TControl::WritePoints(TWriter* writer) {
  writer->WriteListBegin();
  for (int p : Points) writer->WriteInteger(p);
  writer->WriteListEnd();
}

void TFixedControl::Publish(TPublisher<TFixedControl>&) {}

void TForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (int i = 0; i < root->ComponentCount(); ++i) {
    TComponent* c = root->Components(i);
    // A component with a parent is listed by that parent alone; one without is listed only by the
    // root. A form nested in another thus leaves the root's parentless components to the root, and
    // none is listed twice.
    if (c->HasParent() ? c->GetParentComponent() == this : this == root) proc(c);
  }
}

void TForm::Publish(TPublisher<TForm>& p) {
  p.Handler("ButtonClick", &TForm::ButtonClick);
  p.Handler("OtherClick", &TForm::OtherClick);
  p.Handler("ValueChanged", &TForm::ValueChanged);
  p.Field("Panel", &TForm::Panel);
  p.Field("Sub", &TForm::Sub);
}

// Called here and not in TForm's constructor, where the object is not yet a TFrameRow. TForm marks
// the ancestor at which loading stops.
TFrameRow::TFrameRow(TComponent* owner) : TForm(owner) { InitInheritedComponent(this, TForm::StaticClass()); }

void TFrameRow::Publish(TPublisher<TFrameRow>& p) { p.Handler("RowClick", &TFrameRow::RowClick); }

// TFont and TColumn are left out: a control creates its own font, and its collection is given the
// column class directly.
void RegisterFormClasses() {
  RegisterClasses({TControl::StaticClass(), TFixedControl::StaticClass(), TForm::StaticClass(),
                   TFrameRow::StaticClass()});
}

}  // namespace formtest
