// The container of one list of each kind (bitmaps, images, waves, strings), the component that keeps
// a container's lists in a form file, and the library-wide container KWOContainer whose image list
// and bitmap list controls name in their form files by a global ident.
#pragma once

#include "classlib/core/Streaming.h"
#include "components/graphics/KWOBaseController.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/graphics/KWOStringList.h"
#include "components/graphics/KWOWaveList.h"

#include <memory>

// The display names of the two global lists.
inline constexpr const char* KWO_ICGLOBALBML = "Global BitmapList";
inline constexpr const char* KWO_ICGLOBALIML = "Global ImageList";

class TKWOContainer : public TKWOBaseController {
  KESTRUM_CLASS(TKWOContainer, TKWOBaseController)

public:
  // Four empty lists whose changes come to GetChange.
  explicit TKWOContainer(TComponent* owner);
  // Unbinds the lists' change events before the lists go.
  ~TKWOContainer() override;

  // A change of one of the four lists or of their items. A designing container other than
  // KWOContainer copies the changed list into the matching list of KWOContainer; then the
  // controller's change runs.
  void GetChange(TObject* sender) override;

  TKWOBitmapList* BitmapList() const { return bitmapList_.get(); }
  TKWOImageList* ImageList() const { return imageList_.get(); }
  TKWOWaveList* WaveList() const { return waveList_.get(); }
  TKWOStringList* StringList() const { return stringList_.get(); }
  // Each assigns into the owned list.
  void SetBitmapList(TKWOBitmapList* value) { bitmapList_->Assign(value); }
  void SetImageList(TKWOImageList* value) { imageList_->Assign(value); }
  void SetWaveList(TKWOWaveList* value) { waveList_->Assign(value); }
  void SetStringList(TKWOStringList* value) { stringList_->Assign(value); }

private:
  std::unique_ptr<TKWOBitmapList> bitmapList_;
  std::unique_ptr<TKWOImageList> imageList_;
  std::unique_ptr<TKWOWaveList> waveList_;
  std::unique_ptr<TKWOStringList> stringList_;
};

// Keeps the lists of a container in form files as the binary properties "BitmapList",
// "ImageList", "WaveList" and "StringList" (each the list stream without offsets, stored when the
// list is not empty). Made by a designing owner it has a container of its own; otherwise it
// serves KWOContainer.
class TKWOContainerCtrl : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOContainerCtrl, TKWOCustomComponent)

public:
  explicit TKWOContainerCtrl(TComponent* owner);
  // A designing control clears the four lists of KWOContainer (which hold copies of its own).
  ~TKWOContainerCtrl() override;

  void DefineProperties(TFiler* filer) override;

  // The container whose lists the control keeps (null when there is none: KWOContainer is made
  // by the graphics units' start).
  TKWOContainer* Container() const { return container_; }

private:
  enum TListKind { lkBitmaps, lkImages, lkWaves, lkStrings };
  template <TListKind Kind>
  void readList(TStream* stream);
  template <TListKind Kind>
  void writeList(TStream* stream);

  std::unique_ptr<TKWOContainer> own_;
  TKWOContainer* container_ = nullptr;
};

// The library-wide container: made without owner when the graphics units start, freed when they
// end (KWOGraphicsUnits.h).
extern TKWOContainer* KWOContainer;
void KWOCreateGlobalContainer();
void KWOFreeGlobalContainer();

// Whether list is the bitmap list or the image list of KWOContainer.
bool KWOIsGlobalIdent(TKWOCustomImageList* list);
// Writes the identifier naming a global list: "KWOBML30" for the bitmap list, "KWOIML30" for the
// image list (nothing for another list).
void KWOWriteGlobalIdent(TWriter* writer, TKWOCustomImageList* list);
// Reads an identifier: the global image list for "KWOIML30", the global bitmap list for "KWOBML30",
// otherwise null.
TKWOCustomImageList* KWOReadGlobalIdent(TReader* reader);
