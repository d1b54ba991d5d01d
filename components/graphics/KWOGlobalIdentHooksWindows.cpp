// The installed routines that name the library's global image lists in form files.
#include "components/graphics/KWOGlobalIdentHooksWindows.h"

namespace {

TKWOGlobalIdentHooks& installed() {
  static TKWOGlobalIdentHooks hooks;
  return hooks;
}

}  // namespace

void KWOSetGlobalIdentHooks(const TKWOGlobalIdentHooks& hooks) { installed() = hooks; }

bool KWOHookIsGlobalIdent(TCustomImageList* list) {
  return list && installed().IsGlobalIdent && installed().IsGlobalIdent(list);
}

TCustomImageList* KWOHookReadGlobalIdent(TReader* reader) {
  if (installed().ReadGlobalIdent) return installed().ReadGlobalIdent(reader);
  // The identifier is read all the same, so that the rest of the form is read where it is.
  reader->ReadIdent();
  return nullptr;
}

void KWOHookWriteGlobalIdent(TWriter* writer, TCustomImageList* list) {
  if (installed().WriteGlobalIdent) installed().WriteGlobalIdent(writer, list);
}
