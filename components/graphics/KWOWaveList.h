// The wave list: a list container (KWOCustomContainer.h) of wave items, kept in "KWOWVL30" list
// files.
//
// A wave item's stored form: the common item header (KWOListItem.h) with 0x08 when the wave is not
// empty, then, with 0x08, the wave (stWriteWave, compressed as the item is). Form files keep it as
// the binary property "Internal".
#pragma once

#include "components/graphics/KWOCustomContainer.h"
#include "components/graphics/KWOWave.h"

#include <memory>

class TKWOWaveListItem : public TKWOListItem {
  KESTRUM_CLASS(TKWOWaveListItem, TKWOListItem)

public:
  explicit TKWOWaveListItem(TComponent* owner);
  ~TKWOWaveListItem() override;

  // From another wave item: the common fields and the wave.
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;
  bool GetEmpty() override { return wave_->Empty(); }
  // A bad wave raises and leaves the item as it was.
  void ReadData(TStream* stream) override;
  void WriteData(TStream* stream) override;
  std::uint8_t WriteFlag() override;
  void FreeData() override { wave_->FreeWave(); }

  TKWOWave* Wave() const { return wave_.get(); }
  // Copies the wave.
  void SetWave(TKWOWave* wave) { wave_->Assign(wave); }

private:
  void waveChanged(TObject*) { Change(); }

  std::unique_ptr<TKWOWave> wave_;
};

class TKWOWaveList : public TKWOCustomContainer {
  KESTRUM_CLASS(TKWOWaveList, TKWOCustomContainer)

public:
  // Items of class TKWOWaveListItem, kind icWave.
  explicit TKWOWaveList(TComponent* owner);

  TKWOWaveListItem* GetArrayItem(int index) { return static_cast<TKWOWaveListItem*>(GetItem(index)); }
  TKWOWaveListItem* GetArrayNameItem(const AnsiString& name) {
    return static_cast<TKWOWaveListItem*>(GetItemByName(name));
  }
};

// Reads item index of a wave-list file into wave; the reader's result (KWOListGetItemFromFile).
bool KWOWVLGetItem(const AnsiString& fileName, int index, TKWOWave* wave);
