// The container of the four lists, its form-file control and the global container
// (KWOContainerWindows.h).
#include "components/graphics/KWOContainerWindows.h"

// Groups four owned lists behind one change handler, and lets form files hold either the lists'
// contents or just an identifier for a global list. A change in a list or item arrives at
// TKWOContainer::GetChange, which in a designing container copies the whole changed list into
// KWOContainer before the inherited handling. The control streams the container it picked in its
// constructor, so KWOContainer has to exist before a non-designing control is made.
// KWOCreateGlobalContainer and KWOFreeGlobalContainer manage the lifetime of this pointer.
TKWOContainer* KWOContainer = nullptr;

namespace {

// Whether a change comes from list: the list itself, or one of its items (an item tells its
// change with itself as the sender).
bool changeOf(TObject* sender, TComponent* list) {
  if (sender == list) return true;
  // Gives null for a null sender or one that is no item; an item then counts only when this very
  // list owns it.
  auto* item = dynamic_cast<TKWOListItem*>(sender);
  return item && item->Owner() == list;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWOContainer
// ---------------------------------------------------------------------------------------------

void TKWOContainer::Publish(TPublisher<TKWOContainer>&) {}

// The lists get no component owner, because the unique_ptr members alone delete them.
TKWOContainer::TKWOContainer(TComponent* owner)
    : TKWOBaseController(owner), bitmapList_(std::make_unique<TKWOBitmapList>(nullptr)),
      imageList_(std::make_unique<TKWOImageList>(nullptr)), waveList_(std::make_unique<TKWOWaveList>(nullptr)),
      stringList_(std::make_unique<TKWOStringList>(nullptr)) {
  const TNotifyEvent changed(this, &TKWOContainer::GetChange);
  bitmapList_->OnChange = changed;
  imageList_->OnChange = changed;
  waveList_->OnChange = changed;
  stringList_->OnChange = changed;
}

// The members destroy the lists after this body has run, so a change told during their destruction
// must no longer find a handler into this object.
TKWOContainer::~TKWOContainer() {
  bitmapList_->OnChange = nullptr;
  imageList_->OnChange = nullptr;
  waveList_->OnChange = nullptr;
  stringList_->OnChange = nullptr;
}

void TKWOContainer::GetChange(TObject* sender) {
  // The test against this keeps KWOContainer from assigning its own lists to themselves. One
  // changed item is enough to copy its entire list.
  if (ComponentState().Contains(csDesigning) && KWOContainer && KWOContainer != this) {
    if (changeOf(sender, bitmapList_.get())) KWOContainer->SetBitmapList(bitmapList_.get());
    else if (changeOf(sender, imageList_.get())) KWOContainer->SetImageList(imageList_.get());
    else if (changeOf(sender, waveList_.get())) KWOContainer->SetWaveList(waveList_.get());
    else if (changeOf(sender, stringList_.get())) KWOContainer->SetStringList(stringList_.get());
  }
  // Runs for every sender, matched or not, and after the copy, so KWOContainer is already up to
  // date here.
  TKWOBaseController::GetChange(sender);
}

// ---------------------------------------------------------------------------------------------
// TKWOContainerCtrl
// ---------------------------------------------------------------------------------------------

void TKWOContainerCtrl::Publish(TPublisher<TKWOContainerCtrl>&) {}

TKWOContainerCtrl::TKWOContainerCtrl(TComponent* owner) : TKWOCustomComponent(owner) {
  if (owner && owner->ComponentState().Contains(csDesigning)) {
    own_ = std::make_unique<TKWOContainer>(nullptr);
    // GetChange copies to KWOContainer only in the designing state; without this, edits would stay
    // in own_.
    own_->SetDesigning(true);
    container_ = own_.get();
  } else {
    // Borrowed, not owned, and taken once: a KWOContainer made later is not picked up.
    container_ = KWOContainer;
  }
}

TKWOContainerCtrl::~TKWOContainerCtrl() {
  // The lists of KWOContainer hold copies of the designing control's own lists.
  if (!own_ || !KWOContainer) return;
  KWOContainer->BitmapList()->Clear();
  KWOContainer->ImageList()->Clear();
  KWOContainer->WaveList()->Clear();
  KWOContainer->StringList()->Clear();
}

// The kind is a template argument so that each list gets its own function with the plain stream
// signature TStreamProc binds. container_ is not tested here; DefineProperties binds these only
// when it is set.
template <TKWOContainerCtrl::TListKind Kind>
void TKWOContainerCtrl::readList(TStream* stream) {
  if constexpr (Kind == lkBitmaps) container_->BitmapList()->LoadFromStream(stream);
  else if constexpr (Kind == lkImages) container_->ImageList()->LoadFromStream(stream);
  else if constexpr (Kind == lkWaves) container_->WaveList()->LoadFromStream(stream);
  else container_->StringList()->LoadFromStream(stream);
}

template <TKWOContainerCtrl::TListKind Kind>
void TKWOContainerCtrl::writeList(TStream* stream) {
  if constexpr (Kind == lkBitmaps) container_->BitmapList()->SaveToStream(stream);
  else if constexpr (Kind == lkImages) container_->ImageList()->SaveToStream(stream);
  else if constexpr (Kind == lkWaves) container_->WaveList()->SaveToStream(stream);
  else container_->StringList()->SaveToStream(stream);
}

void TKWOContainerCtrl::DefineProperties(TFiler* filer) {
  TKWOCustomComponent::DefineProperties(filer);
  // Without a container no property is defined, so neither readList nor writeList can be reached
  // with a null container_.
  if (!container_) return;
  filer->DefineBinaryProperty("BitmapList", TStreamProc(this, &TKWOContainerCtrl::readList<lkBitmaps>),
                              TStreamProc(this, &TKWOContainerCtrl::writeList<lkBitmaps>),
                              container_->BitmapList()->GetCount() > 0);
  filer->DefineBinaryProperty("ImageList", TStreamProc(this, &TKWOContainerCtrl::readList<lkImages>),
                              TStreamProc(this, &TKWOContainerCtrl::writeList<lkImages>),
                              container_->ImageList()->GetCount() > 0);
  filer->DefineBinaryProperty("WaveList", TStreamProc(this, &TKWOContainerCtrl::readList<lkWaves>),
                              TStreamProc(this, &TKWOContainerCtrl::writeList<lkWaves>),
                              container_->WaveList()->GetCount() > 0);
  filer->DefineBinaryProperty("StringList", TStreamProc(this, &TKWOContainerCtrl::readList<lkStrings>),
                              TStreamProc(this, &TKWOContainerCtrl::writeList<lkStrings>),
                              container_->StringList()->GetCount() > 0);
}

// ---------------------------------------------------------------------------------------------
// The global container and its idents
// ---------------------------------------------------------------------------------------------

void KWOCreateGlobalContainer() {
  // A repeated call keeps the existing container and its lists.
  if (!KWOContainer) KWOContainer = new TKWOContainer(nullptr);
}

void KWOFreeGlobalContainer() {
  delete KWOContainer;
  // Null makes the ident functions below treat the container as absent, and lets
  // KWOCreateGlobalContainer make a new one.
  KWOContainer = nullptr;
}

// Compares addresses, so a list that merely holds equal items is not global.
bool KWOIsGlobalIdent(TKWOCustomImageList* list) {
  return list && KWOContainer && (list == KWOContainer->BitmapList() || list == KWOContainer->ImageList());
}

// Accepts the same two lists as KWOIsGlobalIdent, so a true answer there means that an identifier
// is written here.
void KWOWriteGlobalIdent(TWriter* writer, TKWOCustomImageList* list) {
  if (!KWOContainer || !list) return;
  if (list == KWOContainer->BitmapList()) writer->WriteIdent(KWO_ICInfo[icBitmap]);
  else if (list == KWOContainer->ImageList()) writer->WriteIdent(KWO_ICInfo[icImageList]);
}

TKWOCustomImageList* KWOReadGlobalIdent(TReader* reader) {
  // Read before the container is tested, so that the reader moves past the identifier even when
  // the result is null.
  const AnsiString ident = reader->ReadIdent();
  if (!KWOContainer) return nullptr;
  if (ident == KWO_ICInfo[icImageList]) return KWOContainer->ImageList();
  if (ident == KWO_ICInfo[icBitmap]) return KWOContainer->BitmapList();
  return nullptr;
}
