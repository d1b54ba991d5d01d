// TComboBox and TListBox over the system's COMBOBOX and LISTBOX classes.
#include "StdCtrlsTestUtil.h"

#include <map>

namespace {

// The items as the window holds them.
AnsiString WindowItems(HWND window, bool combo) {
  // The window is asked by messages, not through the control under test, so a match proves that
  // the system's own list holds the items. The two classes number their messages differently,
  // hence the choice by `combo`.
  const int count = static_cast<int>(SendMessageW(window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  AnsiString s;
  for (int i = 0; i < count; ++i) {
    // Neither message takes a buffer size, so the items a test uses must stay under 256 characters
    // including the terminator.
    wchar_t text[256] = {};
    SendMessageW(window, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    // Items are joined bare, without the quotes CommaText would put round an item with a space:
    // "±5 В" and "±1 В" give "±5 В,±1 В".
    s += AnsiString(i ? "," : "") + AnsiString(UnicodeString(reinterpret_cast<const char16_t*>(text)));
  }
  return s;
}

using ComboBoxTest = ShownFormTest;

// Follows one combo box through its states: filled before it has a window, given a window, given a
// new window by a style change, then sorted. At each stage the control's answers are compared with
// the window's.
TEST_F(ComboBoxTest, ItemsAndIndexLiveInTheControlAndItsWindow) {
  // Built without a parent on purpose, so the items, the object and the index are set while only
  // the control can hold them.
  TComboBox* combo = new TComboBox(form_);
  TObject marker;
  combo->Items()->Add(u8"±10 В");
  combo->Items()->AddObject(u8"±2.5 В", &marker);
  combo->Items()->Add(u8"±0.625 В");
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), AnsiString(u8"±2.5 В"));  // no window yet

  combo->SetParent(form_);
  EXPECT_EQ(WindowItems(combo->Handle(), true), u8"±10 В,±2.5 В,±0.625 В");
  EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETCURSEL, 0, 0), 1);
  // The object added with an item travels as the window's item data, so the pointer itself must
  // come back.
  EXPECT_EQ(reinterpret_cast<TObject*>(SendMessageW(combo->Handle(), CB_GETITEMDATA, 1, 0)), &marker);
  EXPECT_EQ(combo->Text(), AnsiString(u8"±2.5 В"));

  combo->SetItemIndex(2);
  EXPECT_EQ(combo->Text(), AnsiString(u8"±0.625 В"));
  combo->SetItemIndex(7);  // out of range: none
  EXPECT_EQ(combo->ItemIndex(), -1);
  // Nothing is selected here, since index 7 cleared it. The first item is swapped for ±5 В and
  // then chosen explicitly.
  combo->Items()->Delete(0);
  combo->Items()->Insert(0, u8"±5 В");
  combo->SetItemIndex(0);
  EXPECT_EQ(WindowItems(combo->Handle(), true), u8"±5 В,±2.5 В,±0.625 В");

  // A new style makes a new window with the same items, selection and objects.
  combo->SetStyle(csDropDownList);
  EXPECT_EQ(WindowItems(combo->Handle(), true), u8"±5 В,±2.5 В,±0.625 В");
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Items()->Objects(1), &marker);
  combo->SetText(u8"±2.5 В");  // without an edit part, the text selects its item
  EXPECT_EQ(combo->ItemIndex(), 1);
  combo->SetText("none of them");
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), AnsiString());
  // Selects ±5 В, which sorting will move from index 0 to the end. The Text check after sorting
  // therefore shows that the selection follows the item and not the index.
  combo->SetItemIndex(0);

  // Sorted: the list sorts itself and new items go to their place.
  combo->SetSorted(true);
  combo->Items()->Add(u8"±1 В");
  // Each item contains a space, so CommaText quotes it.
  EXPECT_EQ(combo->Items()->CommaText(), AnsiString(u8"\"±0.625 В\",\"±1 В\",\"±2.5 В\",\"±5 В\""));
  EXPECT_EQ(WindowItems(combo->Handle(), true), u8"±0.625 В,±1 В,±2.5 В,±5 В");
  EXPECT_EQ(combo->Text(), AnsiString(u8"±5 В"));  // the selected item stayed selected
  // In a sorted list the order decides the place, so a caller may not name one.
  EXPECT_THROW(combo->Items()->Insert(0, "x"), EStringListError);
  // Four items have indexes 0 to 3, so 4 is the first one out of range.
  EXPECT_THROW(combo->Items()->Get(4), EStringListError);
}

TEST_F(ComboBoxTest, UserChoiceFiresClickAndChangeButCodeDoesNot) {
  TComboBox* combo = Make<TComboBox>(10, 10, 150);
  combo->SetStyle(csDropDownList);
  combo->Items()->SetCommaText(u8"мВ,код,кГц");
  TEventLog log;
  combo->OnClick = LogTo(log, "click");
  combo->OnChange = TNotifyEvent::FromFunction([&](TObject*) { log.Add("change " + combo->Text().ToUtf8()); });
  combo->SetItemIndex(0);
  EXPECT_EQ(log.Joined(), "");
  // SendMessageW returns only after the key has been handled, so the log can be read at once
  // without pumping. The joined log also fixes the order: click first, then change, with Text
  // already showing the new item.
  SendMessageW(combo->Handle(), WM_KEYDOWN, VK_DOWN, 0);  // the user picks the next item
  EXPECT_EQ(log.Joined(), "click change код");
  EXPECT_EQ(combo->ItemIndex(), 1);

  // In a drop-down with an edit, the edit takes the chosen text before the events.
  TComboBox* editable = Make<TComboBox>(10, 60, 150);
  editable->Items()->SetCommaText("alpha,beta");
  std::string seen;
  editable->OnChange = TNotifyEvent::FromFunction([&](TObject*) { seen += editable->Text().ToUtf8() + ";"; });
  // The key goes to the edit child, which has the keyboard in this style. With nothing selected,
  // Down picks index 0.
  SendMessageW(editable->EditHandle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(seen, "alpha;");
  SendMessageW(editable->EditHandle(), WM_CHAR, L'!', 1);  // typing in the edit part
  // Each event appends the text and a semicolon, so the string shows both the count and the text
  // at each moment: one event for the choice, one for the typed character, which landed before
  // "alpha".
  EXPECT_EQ(seen, "alpha;!alpha;");
}

TEST_F(ComboBoxTest, OwnerDrawReachesDrawItemAndMeasureItem) {
  TComboBox* combo = new TComboBox(form_);
  // Style, item height and drop-down count are set before the parent, so they must reach the
  // window when it is created.
  combo->SetStyle(csOwnerDrawFixed);
  combo->SetItemHeight(18);
  combo->SetDropDownCount(3);
  combo->Items()->SetCommaText("a,b,c,d,e");
  // Keyed by index, so repeated painting of an item counts once and the size is the number of
  // different items drawn.
  std::map<int, TRect> drawn;
  combo->OnDrawItem = TDrawItemEvent::FromFunction([&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
    EXPECT_EQ(control, combo);
    drawn[index] = rect;
    auto* c = static_cast<TComboBox*>(control);
    c->Canvas()->Brush()->SetColor(state.Contains(odSelected) ? clRed : clWhite);
    c->Canvas()->FillRect(rect);
  });
  combo->SetParent(form_);
  combo->SetBounds(10, 10, 150, 0);
  combo->SetItemIndex(2);
  EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETITEMHEIGHT, 0, 0), 18);

  combo->SetDroppedDown(true);
  Pump();
  EXPECT_TRUE(combo->DroppedDown());
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
  RECT list;
  GetClientRect(info.hwndList, &list);
  // Five items but a drop-down count of 3 gives a client area of 3 * 18 = 54 pixels.
  EXPECT_EQ(list.bottom, 3 * 18);  // DropDownCount items
  combo->SetDroppedDown(false);
  ASSERT_TRUE(drawn.count(2));
  EXPECT_EQ(drawn[2].Height(), 18);
  EXPECT_GE(drawn.size(), 3u);

  // Variable heights come from OnMeasureItem, item by item.
  TComboBox* variable = new TComboBox(form_);
  variable->SetStyle(csOwnerDrawVariable);
  variable->Items()->SetCommaText("x,y,z");
  // Items 0, 1 and 2 ask for 10, 15 and 20 pixels. The handler is set before the parent because
  // the system asks for the heights as items enter the window.
  variable->OnMeasureItem = TMeasureItemEvent::FromFunction([](TWinControl*, int index, int& height) { height = 10 + 5 * index; });
  variable->SetParent(form_);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(variable->Handle(), CB_GETITEMHEIGHT, i, 0), 10 + 5 * i);
}

using ListBoxTest = ShownFormTest;

TEST_F(ListBoxTest, ItemsSelectionAndPositions) {
  TListBox* list = Make<TListBox>(10, 10, 150, 100);
  list->Items()->SetCommaText(u8"один,два,три,четыре");
  EXPECT_EQ(WindowItems(list->Handle(), false), u8"один,два,три,четыре");
  TEventLog log;
  list->OnClick = LogTo(log, "click");
  list->SetItemIndex(1);
  EXPECT_EQ(log.Joined(), "");
  SendMessageW(list->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(log.Joined(), "click");
  EXPECT_EQ(list->ItemIndex(), 2);

  const TRect second = list->ItemRect(1);
  // One pixel below the item's top is surely inside it, whatever the font's height.
  EXPECT_EQ(list->ItemAtPos(TPoint(5, second.Top + 1), true), 1);
  // The flag decides what a point past the items gives: -1 when an existing item is required,
  // otherwise the item count, here 4, as an insertion position.
  EXPECT_EQ(list->ItemAtPos(TPoint(5, 95), true), -1);  // below the last item
  EXPECT_EQ(list->ItemAtPos(TPoint(5, 95), false), 4);

  // Multiple selection, kept across a new window.
  list->SetMultiSelect(true);
  EXPECT_TRUE(list->Selected(2));  // the single selection carries over
  list->SetSelected(2, false);
  list->SetSelected(0, true);
  list->SetSelected(3, true);
  EXPECT_EQ(list->SelCount(), 2);
  // The chosen items 0 and 3 are not neighbours, so restoring a range or a single index would fail
  // the checks on items 1 and 3.
  list->SetBorderStyle(bsNone);  // a new window
  EXPECT_TRUE(list->Selected(0));
  EXPECT_FALSE(list->Selected(1));
  EXPECT_TRUE(list->Selected(3));
  EXPECT_EQ(list->SelCount(), 2);
}

TEST_F(ListBoxTest, TheWheelScrollsTheListOnceTheFormHasDeclinedIt) {
  TListBox* list = Make<TListBox>(10, 10, 150, 60);
  // Thirty items cannot fit in 60 pixels, so there is something to scroll.
  for (int i = 0; i < 30; ++i) list->Items()->Add(IntToStr(i));
  int offered = 0;
  // The handler counts the call and leaves its bool parameter alone, which is how the form
  // declines the wheel.
  form_->OnMouseWheel =
      TMouseWheelEvent::FromFunction([&](TObject*, TShiftState, int, TPoint, bool&) { ++offered; });
  const TPoint at = list->ClientToScreen(TPoint(5, 5));
  // This message carries screen coordinates, hence the conversion above. A negative delta turns
  // the wheel towards the user and scrolls down, so the top index must leave 0.
  SendMessageW(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(offered, 1);
  EXPECT_GT(list->TopIndex(), 0);
}

TEST_F(ListBoxTest, OwnerDrawnItemsUseTheirHeight) {
  TListBox* list = new TListBox(form_);
  list->SetStyle(lbOwnerDrawFixed);
  list->SetItemHeight(20);
  list->Items()->SetCommaText("a,b,c");
  // A vector keeps every call, so the size check below also fails if an item is painted twice.
  std::vector<int> drawn;
  list->OnDrawItem = TDrawItemEvent::FromFunction([&](TWinControl*, int index, TRect rect, TOwnerDrawState) {
    drawn.push_back(index);
    EXPECT_EQ(rect.Height(), 20);
  });
  list->SetParent(form_);
  list->SetBounds(10, 10, 100, 100);
  UpdateWindow(list->Handle());
  Pump();
  EXPECT_EQ(drawn.size(), 3u);
  // Items 0 and 1 take 20 pixels each, so item 2 starts at 40.
  EXPECT_EQ(list->ItemRect(2).Top, 40);
  // Outside drawing the canvas measures on the list's window.
  list->Canvas()->Font()->Assign(list->Font());
  EXPECT_GT(list->Canvas()->TextHeight("Wg"), 0);
}

}  // namespace
