// The numbers of the controls library's texts in its string table (KWOControlsStrings.txt, carried
// by every program that links the library); LoadStr (classlib/core/Resources.h) reads them.
#pragma once

namespace KWOControlsText {
enum : int {
  // The edit's built-in context menu.
  EditUndo = 64944,
  EditCut,
  EditCopy,
  EditPaste,
  EditDelete,
  EditSelectAll,
  // The edit's search and replace prompts.
  SearchCaption,
  SearchAtTop,
  SearchAtBottom,
  ReplacePrompt,
  // The link label's menu.
  OpenURL,
  CopyURL,
};
}  // namespace KWOControlsText
