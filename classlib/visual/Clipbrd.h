// The clipboard: TClipboard and the global Clipboard().
//
// Text goes as CF_UNICODETEXT: AsText converts the Windows-1251 AnsiString to UTF-16 and back
// (Windows makes CF_TEXT for programs that ask for it), so Cyrillic text survives whatever the
// system's code page. Data read from the clipboard comes from other programs: every read is bounded
// by the size of its memory block, and text without a terminating zero ends with the block.
//
// Open and Close nest: the clipboard stays open until the last Close. Every other operation opens
// and closes it around itself, so a group of operations inside one Open sees and changes one state
// (SetAsHandle for several formats of one copy). Setting data empties the clipboard first, unless
// it was emptied since this object last opened it; so the formats set inside one Open go together.
// The clipboard is owned by a hidden window of the class library (made on first use, on the thread
// that uses the clipboard).
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/visual/WinTypes.h"

KESTRUM_EXCEPTION_CLASS(EClipboardException, Exception);

// A memory block handle (HGLOBAL), declared without <windows.h>.
using TClipboardHandle = void*;

class TClipboard : public TPersistent {
public:
  TClipboard();
  ~TClipboard() override;

  // Opening fails with EClipboardException ("Cannot open clipboard") when another program keeps
  // the clipboard open for longer than a short wait.
  void Open();
  void Close();
  int OpenCount() const { return openCount_; }
  // Empties the clipboard (this object becomes its owner).
  void Clear();

  bool HasFormat(unsigned format);
  int FormatCount();
  // The formats on the clipboard, in the order it lists them; a bad index raises EListError.
  unsigned Formats(int index);

  // Text (Windows-1251 / UTF-16). Reading: CF_UNICODETEXT up to its first zero; empty when the
  // clipboard holds no text.
  AnsiString AsText();
  void SetAsText(const AnsiString& text);
  UnicodeString AsWideText();
  void SetAsWideText(const UnicodeString& text);

  // The block of a format (null when absent); it belongs to the clipboard, valid while it is not
  // changed. SetAsHandle hands a moveable global block over to the clipboard, which frees it; if
  // the clipboard refuses it, the block is freed and EClipboardException raised.
  TClipboardHandle GetAsHandle(unsigned format);
  void SetAsHandle(unsigned format, TClipboardHandle handle);
  // Copies size bytes into a new block and puts it on the clipboard under format.
  void SetBuffer(unsigned format, const void* buffer, int size);

  // The clipboard's owner window of the class library.
  HWND Handle();

private:
  void adding();

  HWND window_ = nullptr;
  int openCount_ = 0;
  bool emptied_ = false;  // Clear or a first set since the outermost Open
};

// The clipboard object of the program, made on first use.
TClipboard* Clipboard();
