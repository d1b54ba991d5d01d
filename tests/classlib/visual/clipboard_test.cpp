// TClipboard over the real clipboard.
#include "classlib/visual/Clipbrd.h"

#include "classlib/core/WinApi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The CF_UNICODETEXT on the clipboard, read without the class under test.
std::u16string rawUnicodeText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return u"<cannot open>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const char16_t*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

TEST(ClipboardTest, TextRoundTripsAsUnicodeWhateverTheCodePage) {
  TClipboard* clipboard = Clipboard();
  clipboard->SetAsText(u8"Привет, мир: Ёё №5");
  EXPECT_EQ(rawUnicodeText(), u"Привет, мир: Ёё №5");
  EXPECT_TRUE(clipboard->HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(clipboard->AsText(), AnsiString(u8"Привет, мир: Ёё №5"));

  // Characters without a 1251 byte keep through the wide form.
  clipboard->SetAsWideText(UnicodeString(u"\u20ac \u4e2d"));
  EXPECT_EQ(clipboard->AsWideText(), UnicodeString(u"\u20ac \u4e2d"));
  EXPECT_EQ(clipboard->AsText(), AnsiString("\x88 ?"));  // the euro is 0x88 in 1251

  clipboard->Clear();
  EXPECT_FALSE(clipboard->HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(clipboard->AsText(), AnsiString());
  EXPECT_EQ(clipboard->FormatCount(), 0);
}

TEST(ClipboardTest, FormatsSetInsideOneOpenGoTogether) {
  TClipboard* clipboard = Clipboard();
  const UINT block = RegisterClipboardFormatW(L"Kestrum Test Block");
  const unsigned char marker[] = {2, 0, 0, 0};

  clipboard->Open();
  clipboard->Open();  // nested
  clipboard->SetAsText("line");
  clipboard->SetBuffer(block, marker, sizeof marker);
  clipboard->Close();
  EXPECT_EQ(clipboard->OpenCount(), 1);
  clipboard->Close();
  EXPECT_EQ(clipboard->OpenCount(), 0);
  EXPECT_TRUE(clipboard->HasFormat(block));
  EXPECT_TRUE(clipboard->HasFormat(CF_UNICODETEXT));
  bool listed = false;
  for (int i = 0; i < clipboard->FormatCount(); ++i) listed = listed || clipboard->Formats(i) == block;
  EXPECT_TRUE(listed);
  EXPECT_THROW(clipboard->Formats(clipboard->FormatCount()), EListError);

  clipboard->Open();
  const auto* data = static_cast<const unsigned char*>(GlobalLock(clipboard->GetAsHandle(block)));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[0], 2);
  GlobalUnlock(clipboard->GetAsHandle(block));
  clipboard->Close();

  // A later copy replaces the whole content: no stale block stays beside the new text.
  clipboard->SetAsText("other");
  EXPECT_FALSE(clipboard->HasFormat(block));
  EXPECT_EQ(clipboard->AsText(), AnsiString("other"));
}

}  // namespace
