// The wave list and its items.
#include "components/graphics/KWOWaveList.h"

#include "classlib/core/Streaming.h"

void TKWOWaveListItem::Publish(TPublisher<TKWOWaveListItem>&) {}

TKWOWaveListItem::TKWOWaveListItem(TComponent* owner) : TKWOListItem(owner), wave_(std::make_unique<TKWOWave>(this)) {
  wave_->OnChange = TNotifyEvent(this, &TKWOWaveListItem::waveChanged);
}

// The wave member is destroyed after this body runs, so the handler is unhooked first: no change
// signalled from then on can call into a half-destroyed item.
TKWOWaveListItem::~TKWOWaveListItem() { wave_->OnChange = nullptr; }

void TKWOWaveListItem::Assign(TPersistent* source) {
  if (auto* item = dynamic_cast<TKWOWaveListItem*>(source)) {
    AssignStd(item);
    wave_->Assign(item->wave_.get());
    return;
  }
  TKWOListItem::Assign(source);
}

void TKWOWaveListItem::DefineProperties(TFiler* filer) {
  TKWOListItem::DefineProperties(filer);
  // The last argument is a constant true, so an empty wave doesn't suppress the property: the
  // record also carries the common header.
  filer->DefineBinaryProperty("Internal", TStreamProc(this, &TKWOWaveListItem::ReadData),
                              TStreamProc(this, &TKWOWaveListItem::WriteData), true);
}

// Tests emptiness as WriteData does, so the bit matches whether wave bytes follow the header.
std::uint8_t TKWOWaveListItem::WriteFlag() { return TKWOListItem::WriteFlag() | (GetEmpty() ? 0 : kKWOItemData); }

void TKWOWaveListItem::WriteData(TStream* stream) {
  WriteStd(stream);
  if (!GetEmpty()) stWriteWave(stream, wave_.get(), Compressed());
}

void TKWOWaveListItem::ReadData(TStream* stream) {
  const TKWOListItemHeader header = KWOReadListItemHeader(stream);
  // Loading into a local wave first means that a raise leaves before ApplyStd changes anything.
  // Without the data bit it stays empty, and the final Assign empties the item's wave.
  TKWOWave wave;
  if (header.Flags & kKWOItemData) stReadWave(stream, &wave, (header.Flags & kKWOItemCompressed) != 0);
  ApplyStd(header);
  wave_->Assign(&wave);
}

void TKWOWaveList::Publish(TPublisher<TKWOWaveList>&) {}

TKWOWaveList::TKWOWaveList(TComponent* owner) : TKWOCustomContainer(owner) {
  SetItemClass(TKWOWaveListItem::StaticClass(), icWave);
  KWORegisterListItemClass(icWave, TKWOWaveListItem::StaticClass());
}

bool KWOWVLGetItem(const AnsiString& fileName, int index, TKWOWave* wave) {
  TKWOWaveListItem item(nullptr);
  const bool result = KWOListGetItemFromFile(fileName, icWave, nullptr, index, &item);
  // Runs whatever the result, so a failed read also replaces the caller's wave with what the
  // temporary item holds.
  wave->Assign(item.Wave());
  return result;
}
