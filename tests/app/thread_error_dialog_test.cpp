// The thread error dialog's request and geometry: the button width and places, the spacing below
// the text and the dialog's height.
#include <gtest/gtest.h>

#include "app/ThreadErrorDialog.h"

TEST(ThreadErrorDialogTest, RequestOfAThreadsError) {
  const TThreadDialogRequest request = ThreadErrorRequest("Caption", "Text");
  EXPECT_EQ(request.Caption, AnsiString("Caption"));
  EXPECT_EQ(request.Text, AnsiString("Text"));
  EXPECT_EQ(request.DlgType, 1);  // the error type
  ASSERT_EQ(request.ButtonCaptions.size(), 1u);
  EXPECT_EQ(request.ButtonCaptions[0], AnsiString(u8"Принято"));
}

TEST(ThreadErrorDialogTest, ButtonsAndHeight) {
  EXPECT_EQ(ThreadDialogButtonWidth(0), 100);
  EXPECT_EQ(ThreadDialogButtonWidth(80), 100);
  EXPECT_EQ(ThreadDialogButtonWidth(81), 101);
  EXPECT_EQ(ThreadDialogButtonWidth(130), 150);
  struct Case {
    int width, count, buttonWidth, index, left;
  };
  const Case cases[] = {
      {570, 1, 100, 0, 235},  // one button centred: (570 - 100) / 2
      {570, 1, 101, 0, 234},  // halves truncated
      {570, 2, 100, 0, 123},  // (570 - 200) / 3
      {570, 2, 100, 1, 346},  // (370 x 2) / 3 + 100
      {570, 3, 120, 2, 397},  // (210 x 3) / 4 + 240
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThreadDialogButtonLeft(c.width, c.count, c.buttonWidth, c.index), c.left)
        << c.count << " buttons, index " << c.index;
  EXPECT_EQ(ThreadDialogButtonTop(12, 60), 82);
  // Caption bar 18, the button's bottom at 107, frames of 3: 18 + 107 + 6 + 10.
  EXPECT_EQ(ThreadDialogHeight(18, 107, 3), 141);
}
