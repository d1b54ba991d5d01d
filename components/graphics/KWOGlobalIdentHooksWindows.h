// How form files name the library's global image and bitmap lists, reached through routines that the
// container of those lists installs (KWOSetGlobalIdentHooks). Until it does, no list is global: an
// object's image list is then always stored as its own property, and a global identifier read from a
// form file gives no list.
#pragma once

#include "classlib/core/Streaming.h"
#include "classlib/visual/ImgList.h"

struct TKWOGlobalIdentHooks {
  // Whether the list is one of the global lists.
  bool (*IsGlobalIdent)(TCustomImageList* list) = nullptr;
  // Reads an identifier; the global list it names, or null.
  TCustomImageList* (*ReadGlobalIdent)(TReader* reader) = nullptr;
  // Writes the identifier of a global list.
  void (*WriteGlobalIdent)(TWriter* writer, TCustomImageList* list) = nullptr;
};

// Installs the routines; empty hooks remove them.
void KWOSetGlobalIdentHooks(const TKWOGlobalIdentHooks& hooks);

// Through the installed routines. Without them: false; an identifier read and null; nothing written.
bool KWOHookIsGlobalIdent(TCustomImageList* list);
TCustomImageList* KWOHookReadGlobalIdent(TReader* reader);
void KWOHookWriteGlobalIdent(TWriter* writer, TCustomImageList* list);
